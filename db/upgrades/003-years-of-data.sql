/*
 * Schema version 3: years of data stay instant.
 *
 * The program asks the big tables for a few rows of one account or of one
 * table's open accounts, most often in id order. These indexes hold exactly
 * those keys in that order, so the engine reads the few rows it returns
 * instead of every account a table ever had, or the whole primary-key index
 * of four million items to put twenty in order.
 */

-- a table's open accounts (the floor's isFree, the account tabs, the alias
-- check), in id order; isOpen first keeps the closed years out of every range
CREATE INDEX ix_accounts_open ON accounts (isOpen, id_table, id);
-- an account's items in the order they were ordered
CREATE INDEX ix_items_account ON account_items (id_account, id);
-- an account's payments in the order they were taken
CREATE INDEX ix_payments_account ON account_waysPay (id_account, id);

COMMIT;

UPDATE schema_version SET version = 3, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
