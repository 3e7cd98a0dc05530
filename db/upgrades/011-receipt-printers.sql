/*
 * Schema version 11: thermal receipt printers without a driver.
 *
 * - Each of a station's three printouts (the account ticket, the kitchen's
 *   and the bar's requests) is printed either through its queue's driver
 *   (kind 0, as before) or by the program itself in the printer's own
 *   ESC/POS commands on a raw queue (kind 1): then its roll is paper
 *   millimetres wide (80 or 58) and the printer covers it with dots dots
 *   (576 or 384 as a rule; whole bytes, so a multiple of 8).
 * - The cash drawer, on the drawer port of the station's ticket printer:
 *   the connector pin that opens it (2 or 5) and its pulse, on and off, in
 *   milliseconds (the printer counts in steps of 2 ms up to 510).
 * - The audit trail also records the drawer opened by hand, with no
 *   account.
 */

ALTER TABLE stations ADD kindTicket SMALLINT DEFAULT 0 NOT NULL CONSTRAINT ck_stations_kindTicket CHECK (kindTicket BETWEEN 0 AND 1);
ALTER TABLE stations ADD kindKitchen SMALLINT DEFAULT 0 NOT NULL CONSTRAINT ck_stations_kindKitchen CHECK (kindKitchen BETWEEN 0 AND 1);
ALTER TABLE stations ADD kindBar SMALLINT DEFAULT 0 NOT NULL CONSTRAINT ck_stations_kindBar CHECK (kindBar BETWEEN 0 AND 1);
ALTER TABLE stations ADD paperTicket SMALLINT DEFAULT 80 NOT NULL CONSTRAINT ck_stations_paperTicket CHECK (paperTicket IN (58, 80));
ALTER TABLE stations ADD paperKitchen SMALLINT DEFAULT 80 NOT NULL CONSTRAINT ck_stations_paperKitchen CHECK (paperKitchen IN (58, 80));
ALTER TABLE stations ADD paperBar SMALLINT DEFAULT 80 NOT NULL CONSTRAINT ck_stations_paperBar CHECK (paperBar IN (58, 80));
ALTER TABLE stations ADD dotsTicket SMALLINT DEFAULT 576 NOT NULL CONSTRAINT ck_stations_dotsTicket CHECK (dotsTicket BETWEEN 64 AND 832 AND MOD(dotsTicket, 8) = 0);
ALTER TABLE stations ADD dotsKitchen SMALLINT DEFAULT 576 NOT NULL CONSTRAINT ck_stations_dotsKitchen CHECK (dotsKitchen BETWEEN 64 AND 832 AND MOD(dotsKitchen, 8) = 0);
ALTER TABLE stations ADD dotsBar SMALLINT DEFAULT 576 NOT NULL CONSTRAINT ck_stations_dotsBar CHECK (dotsBar BETWEEN 64 AND 832 AND MOD(dotsBar, 8) = 0);
ALTER TABLE stations ADD drawerPin SMALLINT DEFAULT 2 NOT NULL CONSTRAINT ck_stations_drawerPin CHECK (drawerPin IN (2, 5));
ALTER TABLE stations ADD drawerOnMs SMALLINT DEFAULT 50 NOT NULL CONSTRAINT ck_stations_drawerOnMs CHECK (drawerOnMs BETWEEN 2 AND 510);
ALTER TABLE stations ADD drawerOffMs SMALLINT DEFAULT 500 NOT NULL CONSTRAINT ck_stations_drawerOffMs CHECK (drawerOffMs BETWEEN 2 AND 510);

-- 11 the cash drawer opened by hand ("Abrir cajón")
ALTER TABLE audit_trail DROP CONSTRAINT ck_audit_kind;
ALTER TABLE audit_trail ADD CONSTRAINT ck_audit_kind CHECK (kind BETWEEN 1 AND 11);

COMMIT;

UPDATE schema_version SET version = 11, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
