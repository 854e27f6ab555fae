/* The version table and the devices as version 1.5 left them: no object
   groups yet, so Device has no ObjectGroup. */
create table DBVersion(HVersion integer not null,LVersion integer not null);
create table Device(SN integer not null,Name varchar(255),Notes varchar(255),COMPort varchar(6),BaudRate integer,ClearDevAfterRead smallint,CardCode integer);
alter table Device add constraint PK_Device primary key (SN);
commit;
insert into DBVersion values(1,5);
insert into Device values(1, 'Truck 1', 'north', 'COM1', 9600, 1, 1234);
insert into Device values(2, 'Truck 2', '', 'COM2', 19200, 0, 0);
commit;
