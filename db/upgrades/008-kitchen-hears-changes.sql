/*
 * Schema version 8: the kitchen and the bar hear every change of what they
 * were sent.
 *
 * - A request's item links keep what its ticket told (qty, id_article,
 *   note), written when the request is made: its ticket prints that, even
 *   when the item changes before the ticket goes out. The request history,
 *   a ticket sent again and a cancellation still read the items as they
 *   are now.
 * - A void is a request of its own (isVoid): lowering the quantity of an
 *   item already sent, or removing it, stores one with the quantity taken
 *   off as its line (no item: it may be gone), the request it takes from
 *   (id_voided) and the reason chosen; it prints headed "CANCELACION" and
 *   is claimed, printed and taken over like any request.
 * - Removing an item leaves its links (id_accountItem SET NULL, not
 *   CASCADE), so a request stored before the item was removed still prints
 *   what it was sent; what a link told is kept with it.
 * - Requests stored before this version and never printed get what they
 *   tell from their items now.
 */

ALTER TABLE kitchen_items ADD qty NUMERIC(18,4);
ALTER TABLE kitchen_items ADD id_article INTEGER;
ALTER TABLE kitchen_items ADD note VARCHAR(128);
ALTER TABLE bar_items ADD qty NUMERIC(18,4);
ALTER TABLE bar_items ADD id_article INTEGER;
ALTER TABLE bar_items ADD note VARCHAR(128);

ALTER TABLE kitchen_items DROP CONSTRAINT fk_kitchenItems_item;
ALTER TABLE bar_items DROP CONSTRAINT fk_barItems_item;
ALTER TABLE kitchen_items ALTER id_accountItem DROP NOT NULL;
ALTER TABLE bar_items ALTER id_accountItem DROP NOT NULL;
ALTER TABLE kitchen_items ADD CONSTRAINT fk_kitchenItems_item
    FOREIGN KEY (id_accountItem) REFERENCES account_items (id) ON DELETE SET NULL;
ALTER TABLE bar_items ADD CONSTRAINT fk_barItems_item
    FOREIGN KEY (id_accountItem) REFERENCES account_items (id) ON DELETE SET NULL;

ALTER TABLE kitchen ADD isVoid BOOLEAN DEFAULT FALSE NOT NULL;
ALTER TABLE kitchen ADD id_voided INTEGER CONSTRAINT fk_kitchen_voided REFERENCES kitchen (id) ON DELETE SET NULL;
ALTER TABLE kitchen ADD voidReason VARCHAR(64) DEFAULT '' NOT NULL;
ALTER TABLE bar ADD isVoid BOOLEAN DEFAULT FALSE NOT NULL;
ALTER TABLE bar ADD id_voided INTEGER CONSTRAINT fk_bar_voided REFERENCES bar (id) ON DELETE SET NULL;
ALTER TABLE bar ADD voidReason VARCHAR(64) DEFAULT '' NOT NULL;

COMMIT;

UPDATE kitchen_items ki SET
    qty = (SELECT ai.qty FROM account_items ai WHERE ai.id = ki.id_accountItem),
    id_article = (SELECT ai.id_article FROM account_items ai WHERE ai.id = ki.id_accountItem),
    note = (SELECT ai.note FROM account_items ai WHERE ai.id = ki.id_accountItem)
WHERE ki.id_kitchen IN (SELECT k.id FROM kitchen k WHERE NOT k.isPrinted AND NOT k.isCanceled);
UPDATE bar_items bi SET
    qty = (SELECT ai.qty FROM account_items ai WHERE ai.id = bi.id_accountItem),
    id_article = (SELECT ai.id_article FROM account_items ai WHERE ai.id = bi.id_accountItem),
    note = (SELECT ai.note FROM account_items ai WHERE ai.id = bi.id_accountItem)
WHERE bi.id_bar IN (SELECT b.id FROM bar b WHERE NOT b.isPrinted AND NOT b.isCanceled);

UPDATE schema_version SET version = 8, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
