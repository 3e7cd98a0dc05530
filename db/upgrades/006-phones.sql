/*
 * Schema version 6: the waiters' phones.
 *
 * The server station serves a web application to the phones of the local
 * network. It is off until an administrator turns it on, and it listens on
 * one address of the server station that the administrator chooses: with no
 * address chosen it does not listen at all, so a fresh database never opens a
 * port on every interface of the machine.
 */

ALTER TABLE config ADD isPhoneServerOn BOOLEAN DEFAULT FALSE NOT NULL;
ALTER TABLE config ADD phoneServerPort INTEGER DEFAULT 8443 NOT NULL
    CONSTRAINT ck_config_phonePort CHECK (phoneServerPort BETWEEN 1 AND 65535);
ALTER TABLE config ADD phoneServerAddress VARCHAR(64) DEFAULT '' NOT NULL;

COMMIT;

UPDATE config SET isPhoneServerOn = FALSE, phoneServerPort = 8443, phoneServerAddress = '';

UPDATE schema_version SET version = 6, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
