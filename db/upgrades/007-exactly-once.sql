/*
 * Schema version 7: exactly once over a network that loses answers.
 *
 * - done_actions: every unit of work that changes rows stores its action's
 *   id in the same transaction. A station whose commit got no answer looks
 *   the id up after reconnecting: there, the work was stored and is not run
 *   again; not there, it runs again under the same id, which the station's
 *   new transaction then owns, so the lost one can never be stored later.
 *   The server station deletes the rows after a few days.
 * - printingBy: which running program holds a request's claim
 *   (printingSince). Only the holder renews it or gives it back, and once a
 *   claim lapses (the station died, hangs or lost its network) the server
 *   station takes it over and prints the request.
 * - ix_kitchen_claims / ix_bar_claims: the claims in force, and nothing
 *   else, so the server station finds the lapsed ones among years of
 *   printed requests by reading just those.
 */

CREATE TABLE done_actions (
    id CHAR(16) CHARACTER SET OCTETS NOT NULL CONSTRAINT pk_doneActions PRIMARY KEY,
    dateCreated TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL
);
CREATE INDEX ix_doneActions_dateCreated ON done_actions (dateCreated);

ALTER TABLE kitchen ADD printingBy BIGINT;
ALTER TABLE bar ADD printingBy BIGINT;

CREATE INDEX ix_kitchen_claims ON kitchen COMPUTED BY (IIF(isPrinted OR isCanceled, NULL, printingSince));
CREATE INDEX ix_bar_claims ON bar COMPUTED BY (IIF(isPrinted OR isCanceled, NULL, printingSince));

COMMIT;

UPDATE schema_version SET version = 7, updatedAt = CURRENT_TIMESTAMP;
COMMIT;
