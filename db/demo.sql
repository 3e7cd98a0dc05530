/*
 * Demo restaurant, loaded by create-database.sh --demo after initial.sql.
 * A small Mexican restaurant: twelve tables on the floor plan, menu categories
 * for the kitchen and for the bar, about forty articles in pesos, services,
 * ways of pay, some clients and two waiters. The pictures listed in
 * demo/pictures.txt are loaded after this script.
 *
 * Demo users (besides "admin", user 1, whose password is the installation's
 * initial one):
 *   user 2 "maria"  password "1234"  captain: modifies prices, removes items,
 *                                    cancels accounts and charges ("01111")
 *   user 3 "jose"   password "5678"  waiter: takes orders and charges ("00001")
 * These passwords are public demo data; a real installation sets its own.
 */

UPDATE config SET
    businessName = 'Fonda La Esperanza',
    streetAndNumber = 'Av. Hidalgo 245',
    suburb = 'Centro',
    cp = '44100',
    town = 'Guadalajara, Jalisco',
    rfc = 'FES180101AB1',
    phone = '33 3613 2045',
    json = '{"1":"11111","2":"01111","3":"00001"}',
    optionOpeningAccount = 0,
    isShowButtonCancelAccount = FALSE,
    isShowButtonEditItem = TRUE,
    isShowButtonRemoveItem = FALSE;

INSERT INTO users (username, namefull, phone, isAuthorized) VALUES ('maria', 'María Guadalupe Ruiz Peña', '33 1234 5678', TRUE);
INSERT INTO users (username, namefull, phone, isAuthorized) VALUES ('jose', 'José Ángel Núñez', '33 8765 4321', TRUE);
EXECUTE PROCEDURE p_setPass(2, '1234');
EXECUTE PROCEDURE p_setPass(3, '5678');

/* Floor plan, about 1000 x 600 pixels: the dining room in three rows, the
   terrace on the right. Tables 1 to 5 are maria's and 6 to 10 jose's. */
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 1', 40, 40, 2);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 2', 220, 40, 2);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 3', 400, 40, 2);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 4', 580, 40, 2);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 5', 40, 240, 2);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 6', 220, 240, 3);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 7', 400, 240, 3);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 8', 580, 240, 3);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 9', 40, 440, 3);
INSERT INTO tables (description, x, y, id_userAsigned) VALUES ('Mesa 10', 220, 440, 3);
INSERT INTO tables (description, x, y) VALUES ('Terraza 1', 820, 80);
INSERT INTO tables (description, x, y) VALUES ('Terraza 2', 820, 300);
INSERT INTO tables (description, x, y) VALUES ('Barra', 480, 460);

INSERT INTO services (description) VALUES ('Comedor');
INSERT INTO services (description) VALUES ('Para llevar');
INSERT INTO services (description) VALUES ('A domicilio');
/* The tables' accounts are eaten in (from schema version 12 on; a database
   made at an earlier version for its upgrade's tests has no such column). */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
    IF (EXISTS (SELECT 1 FROM rdb$relation_fields
                WHERE rdb$relation_name = 'CONFIG' AND rdb$field_name = 'ID_DEFAULTSERVICE')) THEN
        EXECUTE STATEMENT 'UPDATE config SET id_defaultService = (SELECT id FROM services WHERE description = ''Comedor'')';
END^
SET TERM ; ^

/* Efectivo (way of pay 1, gives change) comes from initial.sql. */
INSERT INTO waysPay (description, isReturnChange) VALUES ('Tarjeta de crédito', FALSE);
INSERT INTO waysPay (description, isReturnChange) VALUES ('Tarjeta de débito', FALSE);
INSERT INTO waysPay (description, isReturnChange) VALUES ('Transferencia', FALSE);
INSERT INTO waysPay (description, isReturnChange) VALUES ('Vales de despensa', TRUE);

INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone)
    VALUES ('Familia Hernández', 'Calle Morelos 118', 'Juárez', 'Pedro Moreno', 'Centro', '33 3614 7788');
INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone)
    VALUES ('Oficinas Jalisco SA', 'Av. Chapultepec 480 Piso 3', 'Av. México', 'Manuel Acuña', 'Americana', '33 3630 1200');
INSERT INTO clients (clientName, streetAndNumber, cross1, cross2, suburb, phone)
    VALUES ('Lucía Ibáñez', 'Calle Libertad 1932', 'Marsella', 'Chapultepec', 'Lafayette', '33 1987 6543');
INSERT INTO clients (clientName, streetAndNumber, suburb, phone)
    VALUES ('Ricardo Muñoz', 'Privada Los Pinos 12', 'Jardines del Bosque', '33 2233 4455');

/* Kitchen categories first, then the bar's. */
INSERT INTO categories (description, color, isBar) VALUES ('Entradas', 'clMoneyGreen', FALSE);
INSERT INTO categories (description, color, isBar) VALUES ('Tacos', 'clCream', FALSE);
INSERT INTO categories (description, color, isBar) VALUES ('Platos fuertes', 'clSkyBlue', FALSE);
INSERT INTO categories (description, color, isBar) VALUES ('Sopas', 'clSilver', FALSE);
INSERT INTO categories (description, color, isBar) VALUES ('Postres', 'clFuchsia', FALSE);
INSERT INTO categories (description, color, isBar) VALUES ('Aguas frescas', 'clAqua', TRUE);
INSERT INTO categories (description, color, isBar) VALUES ('Cafetería', 'clMedGray', TRUE);
INSERT INTO categories (description, color, isBar) VALUES ('Cervezas', 'clYellow', TRUE);
INSERT INTO categories (description, color, isBar) VALUES ('Coctelería', 'clLime', TRUE);

/* Articles by category; prices in pesos. */
INSERT INTO articles (description, price, id_category) VALUES ('Guacamole con totopos', 85.00, (SELECT id FROM categories WHERE description = 'Entradas'));
INSERT INTO articles (description, price, id_category) VALUES ('Queso fundido', 95.00, (SELECT id FROM categories WHERE description = 'Entradas'));
INSERT INTO articles (description, price, id_category) VALUES ('Sopes (3 piezas)', 70.00, (SELECT id FROM categories WHERE description = 'Entradas'));
INSERT INTO articles (description, price, id_category) VALUES ('Tostada de tinga', 45.00, (SELECT id FROM categories WHERE description = 'Entradas'));
INSERT INTO articles (description, price, id_category) VALUES ('Taco al pastor', 22.00, (SELECT id FROM categories WHERE description = 'Tacos'));
INSERT INTO articles (description, price, id_category) VALUES ('Taco de asada', 28.00, (SELECT id FROM categories WHERE description = 'Tacos'));
INSERT INTO articles (description, price, id_category) VALUES ('Taco de suadero', 25.00, (SELECT id FROM categories WHERE description = 'Tacos'));
INSERT INTO articles (description, price, id_category) VALUES ('Taco de pescado', 35.00, (SELECT id FROM categories WHERE description = 'Tacos'));
INSERT INTO articles (description, price, id_category) VALUES ('Gringa', 55.00, (SELECT id FROM categories WHERE description = 'Tacos'));
INSERT INTO articles (description, price, id_category) VALUES ('Orden de tacos dorados', 75.00, (SELECT id FROM categories WHERE description = 'Tacos'));
INSERT INTO articles (description, price, id_category) VALUES ('Enchiladas suizas', 135.00, (SELECT id FROM categories WHERE description = 'Platos fuertes'));
INSERT INTO articles (description, price, id_category) VALUES ('Chiles en nogada', 210.00, (SELECT id FROM categories WHERE description = 'Platos fuertes'));
INSERT INTO articles (description, price, id_category) VALUES ('Mole poblano con pollo', 165.00, (SELECT id FROM categories WHERE description = 'Platos fuertes'));
INSERT INTO articles (description, price, id_category) VALUES ('Carne asada a la tampiqueña', 230.00, (SELECT id FROM categories WHERE description = 'Platos fuertes'));
INSERT INTO articles (description, price, id_category) VALUES ('Cochinita pibil', 150.00, (SELECT id FROM categories WHERE description = 'Platos fuertes'));
INSERT INTO articles (description, price, id_category) VALUES ('Chilaquiles verdes', 110.00, (SELECT id FROM categories WHERE description = 'Platos fuertes'));
INSERT INTO articles (description, price, id_category) VALUES ('Pozole rojo', 120.00, (SELECT id FROM categories WHERE description = 'Sopas'));
INSERT INTO articles (description, price, id_category) VALUES ('Sopa de tortilla', 85.00, (SELECT id FROM categories WHERE description = 'Sopas'));
INSERT INTO articles (description, price, id_category) VALUES ('Caldo de res', 115.00, (SELECT id FROM categories WHERE description = 'Sopas'));
INSERT INTO articles (description, price, id_category) VALUES ('Consomé de pollo', 75.00, (SELECT id FROM categories WHERE description = 'Sopas'));
INSERT INTO articles (description, price, id_category) VALUES ('Flan napolitano', 55.00, (SELECT id FROM categories WHERE description = 'Postres'));
INSERT INTO articles (description, price, id_category) VALUES ('Pastel de tres leches', 65.00, (SELECT id FROM categories WHERE description = 'Postres'));
INSERT INTO articles (description, price, id_category) VALUES ('Churros con cajeta', 60.00, (SELECT id FROM categories WHERE description = 'Postres'));
INSERT INTO articles (description, price, id_category) VALUES ('Arroz con leche', 45.00, (SELECT id FROM categories WHERE description = 'Postres'));
INSERT INTO articles (description, price, id_category) VALUES ('Agua de jamaica', 35.00, (SELECT id FROM categories WHERE description = 'Aguas frescas'));
INSERT INTO articles (description, price, id_category) VALUES ('Agua de horchata', 35.00, (SELECT id FROM categories WHERE description = 'Aguas frescas'));
INSERT INTO articles (description, price, id_category) VALUES ('Agua de piña', 35.00, (SELECT id FROM categories WHERE description = 'Aguas frescas'));
INSERT INTO articles (description, price, id_category) VALUES ('Limonada mineral', 40.00, (SELECT id FROM categories WHERE description = 'Aguas frescas'));
INSERT INTO articles (description, price, id_category) VALUES ('Café americano', 35.00, (SELECT id FROM categories WHERE description = 'Cafetería'));
INSERT INTO articles (description, price, id_category) VALUES ('Café de olla', 40.00, (SELECT id FROM categories WHERE description = 'Cafetería'));
INSERT INTO articles (description, price, id_category) VALUES ('Capuchino', 48.00, (SELECT id FROM categories WHERE description = 'Cafetería'));
INSERT INTO articles (description, price, id_category) VALUES ('Chocolate caliente', 45.00, (SELECT id FROM categories WHERE description = 'Cafetería'));
INSERT INTO articles (description, price, id_category) VALUES ('Cerveza clara', 45.00, (SELECT id FROM categories WHERE description = 'Cervezas'));
INSERT INTO articles (description, price, id_category) VALUES ('Cerveza oscura', 48.00, (SELECT id FROM categories WHERE description = 'Cervezas'));
INSERT INTO articles (description, price, id_category) VALUES ('Michelada', 65.00, (SELECT id FROM categories WHERE description = 'Cervezas'));
INSERT INTO articles (description, price, id_category) VALUES ('Cerveza artesanal', 75.00, (SELECT id FROM categories WHERE description = 'Cervezas'));
INSERT INTO articles (description, price, id_category) VALUES ('Margarita', 95.00, (SELECT id FROM categories WHERE description = 'Coctelería'));
INSERT INTO articles (description, price, id_category) VALUES ('Paloma', 85.00, (SELECT id FROM categories WHERE description = 'Coctelería'));
INSERT INTO articles (description, price, id_category) VALUES ('Piña colada', 95.00, (SELECT id FROM categories WHERE description = 'Coctelería'));
INSERT INTO articles (description, price, id_category) VALUES ('Mezcal (copa)', 90.00, (SELECT id FROM categories WHERE description = 'Coctelería'));

/* Seasonal articles kept in the menu but not offered today. */
UPDATE articles SET isAvailable = FALSE WHERE description IN ('Chiles en nogada', 'Caldo de res');

COMMIT;
