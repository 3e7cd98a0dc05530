/*
 * Schema version 12: the service an account on a table starts with.
 *
 * - config.id_defaultService: chosen in the general settings; an account
 *   opened on a table (at a station or from a phone) starts with it instead
 *   of the first service by name. NULL (none chosen, or the service deleted
 *   since) keeps the first one by name.
 * - A restaurant upgraded in place starts with the service that names
 *   eating in ("Comedor", "Mesa", "Salón", "Local"...) when it has one.
 */

ALTER TABLE config ADD id_defaultService INTEGER
    CONSTRAINT fk_config_defaultService REFERENCES services (id) ON DELETE SET NULL;
COMMIT;

UPDATE config SET id_defaultService = (
    SELECT FIRST 1 id FROM services
    WHERE description CONTAINING 'comedor' OR description CONTAINING 'mesa' OR description STARTING WITH 'Sal'
        OR description CONTAINING 'local'
    ORDER BY id);
COMMIT;

UPDATE schema_version SET version = 12, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
