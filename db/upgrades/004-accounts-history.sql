/*
 * Schema version 4: the accounts history pages through years of accounts.
 *
 * The history lists the accounts opened in a range of dates in the order
 * they were opened, a page at a time. This index holds that order, so a page
 * reads the rows it shows and the next one starts where the last ended,
 * however many accounts the range holds.
 */

CREATE INDEX ix_accounts_dateOpen ON accounts (dateOpen, id);

COMMIT;

UPDATE schema_version SET version = 4, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
