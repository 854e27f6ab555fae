/* A database as version 1.4 left it: Device without CardCode and
   ObjectGroup, two devices, a GPS record and the journal
   bookkeeping of device 1. The remaining tables were added later. */
create table DBVersion(HVersion integer not null,LVersion integer not null);
create table Device(SN integer not null,Name varchar(255),Notes varchar(255),COMPort varchar(6),BaudRate integer,ClearDevAfterRead smallint);
alter table Device add constraint PK_Device primary key (SN);
create table GPS(id bigint not null,Device integer,DateTime timestamp,Speed int,Direction int,latitude float,longitude float);
alter table GPS add constraint PK_GPS primary key (ID);
alter table GPS add constraint FK_GPS foreign key (Device) references Device(SN);
create generator Gen_GPS_ID;
set generator Gen_GPS_ID to 1;
create table JournalParam(Device integer not null,FramePtr integer,RotationCount integer,SessionID integer);
alter table JournalParam add constraint FK_JournalParam foreign key (Device) references Device(SN);
commit;
insert into DBVersion values(1,4);
insert into Device values(1, 'Truck 1', 'north', 'COM1', 9600, 1);
insert into Device values(2, 'Truck 2', '', 'COM2', 19200, 0);
insert into GPS values(gen_id(Gen_GPS_ID, 1), 1, '2009-05-01 10:00:00', 40, 90, 55.75, 37.5);
insert into JournalParam values(1, 100, 2, 7);
commit;
