/*
 * Protects a secret for the current Windows user with CryptProtectData and keeps the blob as
 * one-line base64 text, and also reverses that. unprotectForUser and looksProtected share
 * fromBase64 and hasHeader. A stored text that does not decode, or does not start with the blob's
 * version header, is therefore turned away before CryptUnprotectData is called. Buffers the system
 * allocates are wiped with SecureZeroMemory before LocalFree.
 */
#include "win_dpapi.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <dpapi.h>
#include <wincrypt.h>

namespace videos::win {

namespace {

// A protected blob begins with its format version, 1, as a 32-bit number. No token an
// earlier installation kept in the clear decodes to that ("AQAAA...").
constexpr std::array<unsigned char, 4> kBlobVersion{0x01, 0x00, 0x00, 0x00};
// Version, provider id and the smallest of the sizes and ids that follow it.
constexpr std::size_t kMinBlob = 64;

// Well beyond any token; a longer stored text is not ours.
constexpr std::size_t kMaxStored = 64 * 1024;

std::optional<std::string> fromBase64(std::string_view text)
{
    // Empty and oversize text is rejected before the DWORD casts, so the length always fits.
    if (text.empty() || text.size() > kMaxStored) {
        return std::nullopt;
    }
    // The first call, with no buffer, only reports the decoded size; the second fills the buffer
    // and leaves in `size` the bytes actually written, hence the resize.
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr)) {
        return std::nullopt;
    }
    std::string bytes(size, '\0');
    if (!CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE *>(bytes.data()), &size, nullptr, nullptr)) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

std::optional<std::string> toBase64(const BYTE *data, DWORD length)
{
    // NOCRLF keeps the text on one line, without the line breaks the encoder otherwise inserts.
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD size = 0;
    if (!CryptBinaryToStringA(data, length, flags, nullptr, &size)) {
        return std::nullopt;
    }
    std::string text(size, '\0');
    if (!CryptBinaryToStringA(data, length, flags, text.data(), &size)) {
        return std::nullopt;
    }
    text.resize(size); // without the terminating zero
    return text;
}

bool hasHeader(const std::string &blob)
{
    return blob.size() >= kMinBlob &&
           std::memcmp(blob.data(), kBlobVersion.data(), kBlobVersion.size()) == 0;
}

} // namespace

std::optional<std::string> protectForUser(std::string_view secret)
{
    if (secret.size() > kMaxStored) {
        return std::nullopt;
    }
    // The const_cast only fits DATA_BLOB's non-const pointer; CryptProtectData reads the input and
    // does not change it.
    DATA_BLOB in{DWORD(secret.size()), reinterpret_cast<BYTE *>(const_cast<char *>(secret.data()))};
    DATA_BLOB out{};
    // UI_FORBIDDEN makes the call fail instead of showing a prompt.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out)) {
        return std::nullopt;
    }
    std::optional<std::string> text = toBase64(out.pbData, out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return text;
}

bool looksProtected(std::string_view stored)
{
    const std::optional<std::string> blob = fromBase64(stored);
    return blob && hasHeader(*blob);
}

std::optional<std::string> unprotectForUser(std::string_view stored)
{
    std::optional<std::string> blob = fromBase64(stored);
    if (!blob || !hasHeader(*blob)) {
        return std::nullopt;
    }
    DATA_BLOB in{DWORD(blob->size()), reinterpret_cast<BYTE *>(blob->data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out)) {
        return std::nullopt;
    }
    // Copied out before the wipe, because `out` belongs to the system allocator and is freed right
    // after.
    std::string secret(reinterpret_cast<const char *>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return secret;
}

} // namespace videos::win
