// Password hashing inside the database. Firebird's PSQL has no cryptography,
// so this module gives the stored routines three functions, declared in
// schema.sql as f_pbkdf2Sha256, f_newPassHash and f_isPassHashMatch.
//
// A stored password is the text "pbkdf2_sha256$<iterations>$<salt hex>$<key hex>":
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes with a random 16-byte salt.
// The iteration count travels with each hash, so raising it for new passwords
// leaves the old ones valid.
#define FB_UDR_STATUS_TYPE ::Firebird::ThrowStatusWrapper
#include <firebird/UdrCppEngine.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view scheme = "pbkdf2_sha256";
constexpr int saltBytes = 16;
constexpr int keyBytes = 32;
// A stored iteration count outside this range is treated as a damaged hash
// rather than run (a huge count would hang the login).
constexpr long minIterations = 1;
constexpr long maxIterations = 10'000'000;
constexpr int maxDerivedBytes = 128;

// Character set ids of the message fields (RDB$CHARACTER_SETS).
constexpr unsigned charsetAscii = 2;
constexpr unsigned charsetUtf8 = 4;

[[noreturn]] void raise(Firebird::ThrowStatusWrapper *status, const char *message)
{
    const ISC_STATUS vector[] = {isc_arg_gds, isc_random, isc_arg_string, reinterpret_cast<ISC_STATUS>(message),
                                 isc_arg_end};
    throw Firebird::FbException(status, vector);
}

std::string toHex(const unsigned char *data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0f]);
    }
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool fromHex(std::string_view text, std::vector<unsigned char> &bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

bool pbkdf2(std::string_view password, const std::vector<unsigned char> &salt, long iterations,
            std::vector<unsigned char> &key)
{
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                             static_cast<int>(key.size()), key.data()) == 1;
}

std::string_view view(const auto &varchar)
{
    return {varchar.str, varchar.length};
}

template <typename Field> void assign(Field &field, const std::string &text)
{
    const std::size_t size = std::min(text.size(), sizeof(field.str));
    std::memcpy(field.str, text.data(), size);
    field.length = static_cast<ISC_USHORT>(size);
}

// Splits "scheme$iterations$salt$key"; false when the text is not of that form.
bool parseStored(std::string_view stored, long &iterations, std::vector<unsigned char> &salt,
                 std::vector<unsigned char> &key)
{
    std::string_view parts[4];
    for (int i = 0; i < 3; ++i) {
        const std::size_t dollar = stored.find('$');
        if (dollar == std::string_view::npos)
            return false;
        parts[i] = stored.substr(0, dollar);
        stored.remove_prefix(dollar + 1);
    }
    parts[3] = stored;
    if (parts[0] != scheme || parts[1].empty() || parts[1].size() > 8)
        return false;
    iterations = 0;
    for (const char c : parts[1]) {
        if (c < '0' || c > '9')
            return false;
        iterations = iterations * 10 + (c - '0');
    }
    if (iterations < minIterations || iterations > maxIterations)
        return false;
    return fromHex(parts[2], salt) && !salt.empty() && fromHex(parts[3], key) && !key.empty() &&
           key.size() <= maxDerivedBytes;
}

} // namespace

// f_pbkdf2Sha256(password, saltHex, iterations, keyBytes): the derived key in
// lower-case hex. The raw primitive, kept callable so it can be checked
// against published test vectors.
FB_UDR_BEGIN_FUNCTION(pbkdf2_sha256)
// clang-format off
FB_UDR_MESSAGE(InMessage,
    (FB_INTL_VARCHAR(256, charsetUtf8), password)
    (FB_INTL_VARCHAR(256, charsetAscii), saltHex)
    (FB_INTEGER, iterations)
    (FB_INTEGER, keyBytes)
);
FB_UDR_MESSAGE(OutMessage,
    (FB_INTL_VARCHAR(2 * maxDerivedBytes, charsetAscii), result)
);
// clang-format on

FB_UDR_EXECUTE_FUNCTION
{
    out->resultNull = FB_TRUE;
    if (in->passwordNull || in->saltHexNull || in->iterationsNull || in->keyBytesNull)
        return;
    std::vector<unsigned char> salt;
    if (!fromHex(view(in->saltHex), salt))
        raise(status, "pbkdf2_sha256: the salt is not hexadecimal");
    if (in->iterations < minIterations || in->iterations > maxIterations)
        raise(status, "pbkdf2_sha256: iteration count out of range");
    if (in->keyBytes < 1 || in->keyBytes > maxDerivedBytes)
        raise(status, "pbkdf2_sha256: key length out of range");
    std::vector<unsigned char> key(static_cast<std::size_t>(in->keyBytes));
    if (!pbkdf2(view(in->password), salt, in->iterations, key))
        raise(status, "pbkdf2_sha256: key derivation failed");
    assign(out->result, toHex(key.data(), key.size()));
    out->resultNull = FB_FALSE;
}
FB_UDR_END_FUNCTION

// f_newPassHash(password, iterations): a stored-password text with a fresh salt.
FB_UDR_BEGIN_FUNCTION(new_pass_hash)
// clang-format off
FB_UDR_MESSAGE(InMessage,
    (FB_INTL_VARCHAR(256, charsetUtf8), password)
    (FB_INTEGER, iterations)
);
FB_UDR_MESSAGE(OutMessage,
    (FB_INTL_VARCHAR(160, charsetAscii), result)
);
// clang-format on

FB_UDR_EXECUTE_FUNCTION
{
    out->resultNull = FB_TRUE;
    if (in->passwordNull || in->iterationsNull)
        return;
    if (in->iterations < minIterations || in->iterations > maxIterations)
        raise(status, "new_pass_hash: iteration count out of range");
    std::vector<unsigned char> salt(saltBytes);
    if (RAND_bytes(salt.data(), saltBytes) != 1)
        raise(status, "new_pass_hash: no random bytes available");
    std::vector<unsigned char> key(keyBytes);
    if (!pbkdf2(view(in->password), salt, in->iterations, key))
        raise(status, "new_pass_hash: key derivation failed");
    assign(out->result, std::string(scheme) + '$' + std::to_string(in->iterations) + '$' +
                            toHex(salt.data(), salt.size()) + '$' + toHex(key.data(), key.size()));
    out->resultNull = FB_FALSE;
}
FB_UDR_END_FUNCTION

// f_isPassHashMatch(password, stored): true exactly when the password derives
// the stored key. An empty password, a missing or damaged hash never match.
FB_UDR_BEGIN_FUNCTION(is_pass_hash_match)
// clang-format off
FB_UDR_MESSAGE(InMessage,
    (FB_INTL_VARCHAR(256, charsetUtf8), password)
    (FB_INTL_VARCHAR(160, charsetAscii), stored)
);
FB_UDR_MESSAGE(OutMessage,
    (FB_BOOLEAN, result)
);
// clang-format on

FB_UDR_EXECUTE_FUNCTION
{
    out->resultNull = FB_FALSE;
    out->result = FB_FALSE;
    if (in->passwordNull || in->storedNull || in->password.length == 0)
        return;
    long iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (!parseStored(view(in->stored), iterations, salt, expected))
        return;
    std::vector<unsigned char> key(expected.size());
    if (!pbkdf2(view(in->password), salt, iterations, key))
        raise(status, "is_pass_hash_match: key derivation failed");
    // constant time: the time taken does not tell how many bytes matched
    out->result = CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0 ? FB_TRUE : FB_FALSE;
}
FB_UDR_END_FUNCTION

FB_UDR_IMPLEMENT_ENTRY_POINT
