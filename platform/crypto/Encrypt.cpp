// Encrypt: XChaCha20-Poly1305 over libsodium, with a configured or per-user key file.
#include "platform/crypto/Encrypt.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"

namespace ltv::platform {

// Form: a 4-byte marker, the 24-byte nonce, then the ciphertext with its 16-byte tag. The
// marker is also the associated data, so one form cannot be passed off as the other.
static constexpr std::size_t kMarkerSize = 4;
static constexpr BYTE kCurrentMarker[kMarkerSize] = {'L', 'T', 'E', '2'};
static constexpr BYTE kLegacyMarker[kMarkerSize] = {'L', 'T', 'E', '1'};
static constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
static constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
static constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
static constexpr std::size_t kHeaderSize = kMarkerSize + kNonceSize;
// Passwords are short; this bounds what a crafted value can make us allocate.
static constexpr std::size_t kMaxFormSize = 64 * 1024;

// The key, in guarded memory that is wiped when freed.
class Encrypt::Key {
 public:
  Key() : m_bytes(static_cast<BYTE*>(sodium_malloc(kKeySize))) {}
  ~Key() {
    if (m_bytes) sodium_free(m_bytes);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  BYTE* Bytes() { return m_bytes; }
  bool Valid() const { return m_bytes != nullptr; }

 private:
  BYTE* m_bytes;
};

// Wipes a std::string holding clear text when it goes out of scope.
namespace {
class WipedText {
 public:
  WipedText() = default;
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { sodium_memzero(text.data(), text.size()); }
  std::string text;
};
}  // namespace

// The clear text inside both forms is UTF-8. A password may hold UTF-16 units that UTF-8
// cannot carry (unpaired surrogates); those are written as the three bytes UTF-8 would give
// their value, so every unit comes back as it was. Texts without them encrypt to the same
// bytes as before, and older readers still read those.
static void AppendUnits(std::u16string_view units, std::string& out) {
  out.reserve(3 * units.size());  // at most three bytes a unit: no copy is left unwiped
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

// The inverse of AppendUnits: a surrogate's three bytes give the unit, everything else is read
// as UTF-8 always was.
static void ReadUnits(std::string_view bytes, std::u16string& out) {
  out.reserve(bytes.size());  // never more units than bytes
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t plainStart = 0;
  const auto flush = [&](std::size_t end) {
    std::u16string part = Utf8ToUtf16(bytes.substr(plainStart, end - plainStart));
    out += part;
    sodium_memzero(part.data(), part.size() * sizeof(char16_t));
  };
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (at(i) != 0xED || at(i + 1) < 0xA0 || at(i + 1) > 0xBF || (at(i + 2) & 0xC0) != 0x80) {
      continue;
    }
    flush(i);
    out += static_cast<char16_t>(0xD000 | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F));
    i += 2;
    plainStart = i + 1;
  }
  flush(bytes.size());
}

static bool DecodeConfiguredKey(const char* text, BYTE* key) {
  const std::size_t length = std::strlen(text);
  std::size_t decoded = 0;
  if (length == 2 * kKeySize &&
      sodium_hex2bin(key, kKeySize, text, length, nullptr, &decoded, nullptr) == 0 &&
      decoded == kKeySize) {
    return true;
  }
  return sodium_base642bin(key, kKeySize, text, length, nullptr, &decoded, nullptr,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         decoded == kKeySize;
}

static std::string KeyFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/ltvclient";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::string();
  return std::string(home) + "/.config/ltvclient";
}

// Reads an existing key file, which must be the user's own, closed to others, of key size.
static HRESULT ReadKeyFile(const std::string& path, BYTE* key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? S_FALSE : E_ACCESSDENIED;
  struct stat info {};
  HRESULT hr = S_OK;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0 || info.st_size != static_cast<off_t>(kKeySize)) {
    hr = E_ACCESSDENIED;
  } else {
    std::size_t total = 0;
    while (total < kKeySize) {
      const ssize_t got = ::read(fd, key + total, kKeySize - total);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      total += static_cast<std::size_t>(got);
    }
    if (total != kKeySize) hr = E_ACCESSDENIED;
  }
  ::close(fd);
  return hr;
}

static bool WriteAll(int fd, const BYTE* data, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t put = ::write(fd, data + total, size - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    total += static_cast<std::size_t>(put);
  }
  return true;
}

// Creates the key file, or reads the one another process made first: the new key is written
// completely to a private temporary file and then linked to the final name, which fails when
// the name exists, so every process ends up with the one key that won.
static HRESULT CreateOrReadKeyFile(BYTE* key) {
  const std::string folder = KeyFolder();
  if (folder.empty()) return E_FAIL;
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return E_ACCESSDENIED;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 022) != 0) {
    return E_ACCESSDENIED;
  }
  const std::string path = folder + "/encryption.key";
  HRESULT hr = ReadKeyFile(path, key);
  if (hr != S_FALSE) return hr;

  std::string pattern = folder + "/.key-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return E_ACCESSDENIED;
  randombytes_buf(key, kKeySize);
  const bool written = WriteAll(fd, key, kKeySize) && ::fsync(fd) == 0;
  ::close(fd);
  sodium_memzero(key, kKeySize);
  if (!written) {
    ::unlink(temp.data());
    return E_FAIL;
  }
  const bool linked = ::link(temp.data(), path.c_str()) == 0;
  const int linkError = errno;
  ::unlink(temp.data());
  if (!linked && linkError != EEXIST) return E_ACCESSDENIED;
  // Read back what the name holds: ours, or the key of the process that got there first.
  hr = ReadKeyFile(path, key);
  return hr == S_FALSE ? E_FAIL : hr;
}

Encrypt::Encrypt() = default;
Encrypt::~Encrypt() = default;

HRESULT Encrypt::LoadKey() try {
  if (m_key) return S_OK;
  if (sodium_init() < 0) return E_FAIL;
  auto key = std::make_unique<Key>();
  if (!key->Valid()) return E_OUTOFMEMORY;
  const char* configured = std::getenv(kEncryptKeyVariable);
  if (configured && *configured) {
    if (!DecodeConfiguredKey(configured, key->Bytes())) return E_INVALIDARG;
  } else {
    const HRESULT hr = CreateOrReadKeyFile(key->Bytes());
    if (FAILED(hr)) return hr;
  }
  m_key = std::move(key);
  return S_OK;
} catch (...) {
  return E_OUTOFMEMORY;
}

// The bytes of a one-dimensional VT_UI1 array VARIANT.
static bool BytesOf(const VARIANT& value, const BYTE*& outData, std::size_t& outSize) {
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray || SafeArrayGetDim(value.parray) != 1) {
    return false;
  }
  outData = static_cast<const BYTE*>(value.parray->pvData);
  outSize = value.parray->rgsabound[0].cElements;
  return true;
}

static HRESULT ByteArray(const BYTE* data, std::size_t size, VARIANT* out) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  if (!array) return E_OUTOFMEMORY;
  if (size) std::memcpy(array->pvData, data, size);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return S_OK;
}

static bool HasKnownMarker(const BYTE* data, std::size_t size) {
  return size >= kHeaderSize + kTagSize && size <= kMaxFormSize &&
         (std::memcmp(data, kCurrentMarker, kMarkerSize) == 0 ||
          std::memcmp(data, kLegacyMarker, kMarkerSize) == 0);
}

HRESULT Encrypt::EncryptString(const char16_t* clearText, VARIANT* outEncrypted) {
  return EncryptString(clearText, outEncrypted, false);
}

HRESULT Encrypt::EncryptString(const char16_t* clearText, VARIANT* outEncrypted,
                               bool legacyForm) try {
  if (!outEncrypted) return E_POINTER;
  VariantInit(outEncrypted);
  std::lock_guard guard(m_lock);
  HRESULT hr = LoadKey();
  if (FAILED(hr)) return hr;
  WipedText plain;
  AppendUnits(clearText ? clearText : u"", plain.text);
  if (kHeaderSize + plain.text.size() + kTagSize > kMaxFormSize) return E_INVALIDARG;
  std::vector<BYTE> form(kHeaderSize + plain.text.size() + kTagSize);
  std::memcpy(form.data(), legacyForm ? kLegacyMarker : kCurrentMarker, kMarkerSize);
  randombytes_buf(form.data() + kMarkerSize, kNonceSize);
  unsigned long long cipherLength = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      form.data() + kHeaderSize, &cipherLength,
      reinterpret_cast<const unsigned char*>(plain.text.data()), plain.text.size(), form.data(),
      kMarkerSize, nullptr, form.data() + kMarkerSize, m_key->Bytes());
  return ByteArray(form.data(), form.size(), outEncrypted);
} catch (...) {
  return E_OUTOFMEMORY;
}

HRESULT Encrypt::DecryptString(const VARIANT& encrypted, BSTR* outClearText) try {
  if (!outClearText) return E_POINTER;
  *outClearText = nullptr;
  const BYTE* data = nullptr;
  std::size_t size = 0;
  if (!BytesOf(encrypted, data, size) || !HasKnownMarker(data, size)) return kEncryptBadData;
  std::lock_guard guard(m_lock);
  HRESULT hr = LoadKey();
  if (FAILED(hr)) return hr;
  WipedText plain;
  plain.text.resize(size - kHeaderSize - kTagSize);
  unsigned long long plainLength = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.text.data()), &plainLength, nullptr,
          data + kHeaderSize, size - kHeaderSize, data, kMarkerSize, data + kMarkerSize,
          m_key->Bytes()) != 0) {
    return kEncryptBadData;
  }
  std::u16string wide;
  ReadUnits(std::string_view(plain.text.data(), plainLength), wide);
  *outClearText = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  sodium_memzero(wide.data(), wide.size() * sizeof(char16_t));
  return *outClearText ? S_OK : E_OUTOFMEMORY;
} catch (...) {
  return E_OUTOFMEMORY;
}

HRESULT Encrypt::ToString(const VARIANT& encrypted, BSTR* outText) try {
  if (!outText) return E_POINTER;
  *outText = nullptr;
  const BYTE* data = nullptr;
  std::size_t size = 0;
  if (!BytesOf(encrypted, data, size) || !HasKnownMarker(data, size)) return kEncryptBadData;
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  const std::u16string wide = Utf8ToUtf16(text);
  *outText = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *outText ? S_OK : E_OUTOFMEMORY;
} catch (...) {
  return E_OUTOFMEMORY;
}

HRESULT Encrypt::FromString(const char16_t* text, VARIANT* outEncrypted) try {
  if (!outEncrypted) return E_POINTER;
  VariantInit(outEncrypted);
  if (!text) return kEncryptBadData;
  const std::string narrow = Utf16ToUtf8(text);
  // An empty text holds no password (and would hand libsodium a NULL buffer).
  if (narrow.empty() || narrow.size() > 2 * kMaxFormSize) return kEncryptBadData;
  if (sodium_init() < 0) return E_FAIL;
  std::vector<BYTE> bytes(narrow.size());
  std::size_t decoded = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), narrow.data(), narrow.size(), nullptr, &decoded,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != narrow.data() + narrow.size() || !HasKnownMarker(bytes.data(), decoded)) {
    return kEncryptBadData;
  }
  return ByteArray(bytes.data(), decoded, outEncrypted);
} catch (...) {
  return E_OUTOFMEMORY;
}

}  // namespace ltv::platform
