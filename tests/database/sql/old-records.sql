/* The record tables every earlier version already had, as they were: GPS
   records and the journal bookkeeping, with a GPS record and the bookkeeping
   of device 1. Runs after a schema-1.x.sql script, which makes the devices. */
create table GPS(id bigint not null,Device integer,DateTime timestamp,Speed int,Direction int,latitude float,longitude float);
alter table GPS add constraint PK_GPS primary key (ID);
alter table GPS add constraint FK_GPS foreign key (Device) references Device(SN);
create generator Gen_GPS_ID;
set generator Gen_GPS_ID to 1;
create table JournalParam(Device integer not null,FramePtr integer,RotationCount integer,SessionID integer);
alter table JournalParam add constraint FK_JournalParam foreign key (Device) references Device(SN);
commit;
insert into GPS values(gen_id(Gen_GPS_ID, 1), 1, '2009-05-01 10:00:00', 40, 90, 55.75, 37.5);
insert into JournalParam values(1, 100, 2, 7);
commit;
