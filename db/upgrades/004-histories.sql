/*
 * Schema version 4: the histories page through years of rows.
 *
 * The accounts history lists the accounts opened in a range of dates, the
 * kitchen and bar pages the requests sent in one, in the order they came, a
 * page at a time. These indexes hold that order, so a page reads the rows it
 * shows and the next one starts where the last ended, however many rows the
 * range holds.
 */

CREATE INDEX ix_accounts_dateOpen ON accounts (dateOpen, id);
CREATE INDEX ix_kitchen_dateCreated ON kitchen (dateCreated, id);
CREATE INDEX ix_bar_dateCreated ON bar (dateCreated, id);

COMMIT;

UPDATE schema_version SET version = 4, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
