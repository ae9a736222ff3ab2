// Encrypt: the core library's password encryption (authenticated, keyed per user or by setting).
#pragma once

#include <memory>
#include <mutex>

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/core/String.h"

namespace ltv::platform {

// What DecryptString and FromString answer for data that is not an intact encrypted password
// under the current key (tampered, truncated, foreign, or made with another key).
inline constexpr HRESULT kEncryptBadData = MakeHresult(0x80090005);
// The environment variable that holds a configured key: 32 bytes as 64 hexadecimal digits or
// as standard base64. Hosts that share encrypted files set the same key everywhere.
inline constexpr const char* kEncryptKeyVariable = "LTV_ENCRYPTION_KEY";

// Encrypts passwords into byte arrays (VT_ARRAY|VT_UI1) and back, with XChaCha20-Poly1305.
// The key is the configured one (kEncryptKeyVariable) or else the user's key file,
// $XDG_CONFIG_HOME/ltvclient/encryption.key (~/.config when unset): 32 random bytes, mode 0600,
// created on first use so that concurrent first uses end with one key. Clear texts never reach
// a log, an error text or a file.
class LTV_PLATFORM_API Encrypt {
 public:
  Encrypt();
  ~Encrypt();
  Encrypt(const Encrypt&) = delete;
  Encrypt& operator=(const Encrypt&) = delete;

  // The current encrypted form of `clearText` (NULL is the empty text).
  HRESULT EncryptString(const char16_t* clearText, VARIANT* outEncrypted);
  // With `legacyForm`, the form older persisted versions hold: the same cipher, its own marker.
  HRESULT EncryptString(const char16_t* clearText, VARIANT* outEncrypted, bool legacyForm);
  // The clear text of either form; kEncryptBadData for anything else. The caller frees the BSTR.
  HRESULT DecryptString(const VARIANT& encrypted, BSTR* outClearText);
  // A text form of an encrypted password (base64, no ';') and back to the same bytes.
  HRESULT ToString(const VARIANT& encrypted, BSTR* outText);
  HRESULT FromString(const char16_t* text, VARIANT* outEncrypted);

 private:
  class Key;
  HRESULT LoadKey();

  std::mutex m_lock;
  std::unique_ptr<Key> m_key;
};

}  // namespace ltv::platform
