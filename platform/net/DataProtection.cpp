/*
 * Encrypts and decrypts blobs for the current user with AES-256-GCM, under a random key kept in a
 * private file. A blob is the magic, the nonce, the ciphertext and the tag, in that order. Both
 * public calls load the key, derive the associated data from the caller's entropy, run Seal or
 * Open, wipe the key and pass the result out in malloc memory. The caller returns that memory
 * through CryptFreeDataBlob.
 */
#include "wincrypt.h"

#include "winbase.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr BYTE kMagic[4] = {'J', 'X', 'P', '1'};
constexpr size_t kKeySize = 32;
// This is GCM's default nonce length in OpenSSL, so neither Seal nor Open sets one; another size
// would need an explicit call in both.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Relative paths are passed over, so the key's place never depends on the working directory. An
// empty result means there is no usable folder.
std::string KeyFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/jux";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return std::string();
    }
    return std::string(home) + "/.config/jux";
}

bool MakeFolders(const std::string& path)
{
    // The search starts at 1 to skip the leading slash. "/a/b" makes "/a", then "/a/b" on the last
    // pass, where slash is npos and substr returns the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// The key and its folder must be ours and closed to everyone else: a key
// that others could read protects nothing, so it is not used.
bool IsPrivate(const struct stat& info)
{
    return info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

void WarnNotPrivate(const std::string& path)
{
    OutputDebugStringA(("Data protection key refused, other users can reach it: " + path + "\n").c_str());
}

bool ReadKey(const std::string& folder, const std::string& file, BYTE* key)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    struct stat folderInfo {};
    // Checking the open descriptor rather than the path ties these checks to the very file that is
    // read below.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(kKeySize);
    if (ok && (!IsPrivate(info) || ::lstat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode) ||
               !IsPrivate(folderInfo))) {
        // When the file itself passes, the folder must be what failed, so the warning names that.
        WarnNotPrivate(IsPrivate(info) ? folder : file);
        ok = false;
    }
    ok = ok && ::read(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize);
    ::close(fd);
    return ok;
}

// The user's key, made on first use. An existing key is never replaced: what
// it protected would be lost.
bool LoadKey(BYTE* key)
{
    std::string folder = KeyFolder();
    if (folder.empty()) {
        return false;
    }
    std::string file = folder + "/protect.key";
    if (ReadKey(folder, file, key)) {
        return true;
    }
    // A key file that exists but could not be read or was refused ends here, so no new key is made
    // beside it.
    if (::access(file.c_str(), F_OK) == 0 || !MakeFolders(folder)) {
        return false;
    }
    BYTE fresh[kKeySize];
    if (RAND_bytes(fresh, kKeySize) != 1) {
        return false;
    }
    // The key is written and synced under a temporary name, so the real name never shows a
    // half-written key. link, unlike rename, does not replace an existing file.
    std::string temp = file + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool written = ::write(fd, fresh, kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    // link fails when another process made the key first; then use theirs.
    if (written) {
        ::link(temp.c_str(), file.c_str());
    }
    ::unlink(temp.c_str());
    // Reading back instead of returning the fresh bytes gives competing processes the same key,
    // whichever made it, and applies the privacy checks to it.
    return ReadKey(folder, file, key);
}

bool Seal(const BYTE* key, const std::vector<BYTE>& aad, const BYTE* data, size_t size, std::vector<BYTE>& out)
{
    // Ciphertext is as long as the plaintext, so 5 bytes give 4 + 12 + 5 + 16 = 37, with the tag
    // at offset 21.
    out.assign(sizeof(kMagic) + kNonceSize + size + kTagSize, 0);
    std::memcpy(out.data(), kMagic, sizeof(kMagic));
    BYTE* nonce = out.data() + sizeof(kMagic);
    BYTE* cipher = nonce + kNonceSize;
    // GCM breaks down if a nonce repeats under one key, so each call draws a new one and stores it
    // in the blob.
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        return false;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The update with a null output feeds in the associated data, which is authenticated but not
    // encrypted. It must come before the plaintext, and the tag can be fetched only after the
    // final step.
    bool ok = ctx != nullptr && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, aad.data(), static_cast<int>(aad.size())) == 1 &&
              (size == 0 || EVP_EncryptUpdate(ctx, cipher, &len, data, static_cast<int>(size)) == 1) &&
              EVP_EncryptFinal_ex(ctx, cipher + size, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + size) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

bool Open(const BYTE* key, const std::vector<BYTE>& aad, const BYTE* blob, size_t size, std::vector<BYTE>& out)
{
    // The smallest valid blob is 32 bytes, holding empty plaintext; this check also keeps the
    // subtraction for plainSize from wrapping.
    if (size < sizeof(kMagic) + kNonceSize + kTagSize || std::memcmp(blob, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    const BYTE* nonce = blob + sizeof(kMagic);
    const BYTE* cipher = nonce + kNonceSize;
    size_t plainSize = size - sizeof(kMagic) - kNonceSize - kTagSize;
    BYTE tag[kTagSize];
    std::memcpy(tag, cipher + plainSize, kTagSize);
    // The spare byte keeps the output pointer valid even for empty plaintext; the resize below
    // drops it.
    out.assign(plainSize + 1, 0);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx != nullptr && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, aad.data(), static_cast<int>(aad.size())) == 1 &&
              (plainSize == 0 ||
               EVP_DecryptUpdate(ctx, out.data(), &len, cipher, static_cast<int>(plainSize)) == 1) &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx, out.data() + plainSize, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(plainSize);
    // Decryption writes plaintext before the final step checks the tag, so on failure the
    // unverified bytes are wiped and not handed out.
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        out.clear();
    }
    return ok;
}

// The entropy is not stored in the blob, so unprotecting needs exactly the same bytes again. The
// leading magic keeps the data non-empty when there is no entropy.
std::vector<BYTE> Aad(const DATA_BLOB* entropy)
{
    size_t extra = entropy != nullptr && entropy->pbData != nullptr ? entropy->cbData : 0;
    std::vector<BYTE> aad(sizeof(kMagic) + extra);
    std::memcpy(aad.data(), kMagic, sizeof(kMagic));
    if (extra > 0) {
        std::memcpy(aad.data() + sizeof(kMagic), entropy->pbData, extra);
    }
    return aad;
}

BOOL Hand(std::vector<BYTE>& bytes, DATA_BLOB* out)
{
    out->cbData = static_cast<DWORD>(bytes.size());
    // Must be malloc, because CryptFreeDataBlob uses free. Empty results still get one byte, so a
    // null pointer means only failure.
    out->pbData = static_cast<BYTE*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (out->pbData == nullptr) {
        out->cbData = 0;
        return FALSE;
    }
    if (!bytes.empty()) {
        std::memcpy(out->pbData, bytes.data(), bytes.size());
    }
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return TRUE;
}

}  // namespace

BOOL CryptProtectData(const DATA_BLOB* dataIn, LPCWSTR description, const DATA_BLOB* entropy, PVOID reserved,
                      PVOID prompt, DWORD flags, DATA_BLOB* dataOut)
{
    // Null data is accepted with a zero count. The 1 GiB limit keeps the size within the int that
    // OpenSSL takes and the sealed size within a DWORD.
    if (dataIn == nullptr || dataOut == nullptr || (dataIn->pbData == nullptr && dataIn->cbData > 0) ||
        dataIn->cbData > (1u << 30)) {
        return FALSE;
    }
    *dataOut = {0, nullptr};
    BYTE key[kKeySize];
    if (!LoadKey(key)) {
        return FALSE;
    }
    std::vector<BYTE> sealed;
    bool ok = Seal(key, Aad(entropy), dataIn->pbData, dataIn->cbData, sealed);
    // Wiped before the result is looked at, so the key leaves the stack on failure as well.
    OPENSSL_cleanse(key, sizeof(key));
    return ok ? Hand(sealed, dataOut) : FALSE;
}

BOOL CryptUnprotectData(const DATA_BLOB* dataIn, LPWSTR* description, const DATA_BLOB* entropy, PVOID reserved,
                        PVOID prompt, DWORD flags, DATA_BLOB* dataOut)
{
    if (description != nullptr) {
        *description = nullptr;
    }
    if (dataIn == nullptr || dataOut == nullptr || dataIn->pbData == nullptr) {
        return FALSE;
    }
    *dataOut = {0, nullptr};
    BYTE key[kKeySize];
    if (!LoadKey(key)) {
        return FALSE;
    }
    std::vector<BYTE> plain;
    bool ok = Open(key, Aad(entropy), dataIn->pbData, dataIn->cbData, plain);
    OPENSSL_cleanse(key, sizeof(key));
    return ok ? Hand(plain, dataOut) : FALSE;
}

void CryptFreeDataBlob(DATA_BLOB* blob)
{
    if (blob != nullptr) {
        if (blob->pbData != nullptr) {
            // Wipes cbData bytes, so the caller must not have changed the count. The reset
            // afterwards makes a second call harmless.
            OPENSSL_cleanse(blob->pbData, blob->cbData);
            std::free(blob->pbData);
        }
        *blob = {0, nullptr};
    }
}
