/*
 * Rows every Velarmo database starts with (run after schema.sql).
 * The ids follow from the insertion order on empty tables:
 * - user 1 "admin", the super-administrator. Its password is set right after
 *   this script by create-database.sh, through p_setPass, from the setting
 *   ADMIN_INITIAL_PASSWORD (db/defaults.env) or VELARMO_ADMIN_PASSWORD;
 * - client 1 "Publico", the general public, client of every new account;
 * - way of pay 1 "Efectivo" (cash), which gives change;
 * - the one config row, whose permissions make user 1 an administrator with
 *   every permission, and which lets anyone open any table (option 0).
 */

INSERT INTO users (username, namefull, isAuthorized) VALUES ('admin', 'Administrador', TRUE);
INSERT INTO clients (clientName) VALUES ('Publico');
INSERT INTO waysPay (description, isReturnChange) VALUES ('Efectivo', TRUE);
INSERT INTO config (businessName, json, optionOpeningAccount) VALUES ('', '{"1":"11111"}', 0);
COMMIT;
