/*
 * Answers the menu's GET requests: categories and articles as JSON, pictures encoded anew at a
 * size for phones. route() picks the handler and turns the id in the path into a number; the
 * handlers read through MenuBrowser, or for a picture through a query of their own, and ask
 * m_db.lastSucceeded(), because an empty result may also be a failed one.
 */
#include "phones/PhoneMenu.h"

#include "data/Database.h"
#include "ordering/MenuBrowser.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

using Reply = PhoneApi::Reply;

// An article withdrawn from the menu yields no row, so its picture goes with it.
const auto kArticlePictureSql = u"SELECT image FROM articles WHERE id = :id AND isAvailable AND NOT isDeleted"_s;

// The most a phone shows of an article's picture.
constexpr QSize kPhonePictureBox{160, 160};

const auto kNoPicture = u"Ese artículo no tiene imagen."_s;

} // namespace

std::optional<Reply> PhoneMenu::route(const PhoneApi::Request &request)
{
    static const QRegularExpression categoryPath(u"^/api/menu/(\\d{1,5})$"_s);
    static const QRegularExpression picturePath(u"^/api/articles/(\\d{1,5})/picture$"_s);
    if (request.method != "GET")
        return std::nullopt;
    if (request.path == u"/api/menu")
        return menu();
    if (const QRegularExpressionMatch m = categoryPath.match(request.path); m.hasMatch()) {
        // Five digits reach 99999, past a quint16: without the check 70000 would wrap round to
        // category 4464.
        const uint id = m.captured(1).toUInt();
        return id > 0xFFFF ? PhoneApi::notFound() : menuCategory(quint16(id));
    }
    if (const QRegularExpressionMatch m = picturePath.match(request.path); m.hasMatch()) {
        const uint id = m.captured(1).toUInt();
        return id > 0xFFFF ? PhoneApi::notFound() : picture(quint16(id));
    }
    return std::nullopt;
}

// The categories alone: a catalogue of thousands of articles would be
// megabytes for a phone, so each category's articles come when it is chosen.
Reply PhoneMenu::menu()
{
    QJsonArray categories;
    for (const MenuBrowser::Category &category : MenuBrowser::loadCategories(m_db, MenuBrowser::Pictures::Without))
        categories.append(QJsonObject{{u"id"_s, int(category.id)}, {u"description"_s, category.description}});
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    return {200, QJsonObject{{u"categories"_s, categories}}};
}

Reply PhoneMenu::menuCategory(quint16 idCategory)
{
    // Asked first, so a category off the menu gets a 404 instead of looking like one with no
    // articles.
    if (!MenuBrowser::isCategoryAvailable(m_db, idCategory))
        return m_db.lastSucceeded() ? PhoneJson::refusal(404, u"Esa categoría no está en el menú."_s)
                                    : PhoneJson::databaseFailed();
    QJsonArray articles;
    // only those with a picture ask for it
    for (const MenuBrowser::Article &article :
         MenuBrowser::loadArticles(m_db, idCategory, MenuBrowser::Pictures::Stamps))
        articles.append(QJsonObject{{u"id"_s, int(article.id)},
                                    {u"description"_s, article.description},
                                    {u"price"_s, PhoneJson::money(article.price)},
                                    {u"picture"_s, article.stamp.length > 0}});
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    return {200, QJsonObject{{u"id"_s, int(idCategory)}, {u"articles"_s, articles}}};
}

Reply PhoneMenu::picture(quint16 idArticle)
{
    const TArrayOfVariant row = m_db.queryRow(kArticlePictureSql, {int(idArticle)});
    if (!m_db.lastSucceeded())
        return PhoneJson::databaseFailed();
    // No row gives a null image, the same as a picture decodePicture() could make nothing of, so
    // both get the one 404 below.
    const QImage image =
        row.isEmpty() ? QImage() : MenuBrowser::decodePicture(row.first().toByteArray(), kPhonePictureBox);
    if (image.isNull())
        return PhoneJson::refusal(404, kNoPicture);
    // photographs travel as JPEG, drawings (with transparency) as PNG
    const bool png = image.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // -1 asks Qt for the format's default setting; 85 is the JPEG quality, out of 100.
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 85))
        return PhoneJson::refusal(404, kNoPicture);
    // Setting mimeType is what makes PhoneServer's jsonReply() send bytes instead of the JSON
    // body.
    Reply reply;
    reply.mimeType = png ? "image/png" : "image/jpeg";
    reply.bytes = bytes;
    return reply;
}

// Lists the same constant picture() runs, so the two cannot drift apart.
const QList<SqlStatement> &PhoneMenu::statements()
{
    static const QList<SqlStatement> list = {
        {"an article's picture", kArticlePictureSql},
    };
    return list;
}
