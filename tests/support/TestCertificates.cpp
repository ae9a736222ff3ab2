// Generates the test run's certificates with the OpenSSL API (EC P-256 keys, one day valid).
#include "support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace ltv::test {

namespace {

// Makes a small set of certificates in memory, writes each with its key as PEM files into a new
// temporary folder, and arranges for the folder to be removed. TestCertificates::Get starts this
// on its first call: Generate builds the authority first, since its key signs two of the others,
// and WriteFiles stores each pair. FolderRemover cleans up at a normal exit and the signal handler
// after SIGINT or SIGTERM. A failed step that goes through Check ends the generation with an
// exception.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Key and certificate stay together because an issuer needs both: the certificate for its name,
// the key to sign.
struct Issued {
  KeyPtr key;
  CertPtr cert;
};

// Removes the folder when the process ends.
class FolderRemover {
 public:
  explicit FolderRemover(std::string path) : m_path(std::move(path)) {}
  ~FolderRemover() {
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
  }

 private:
  std::string m_path;
};

// The files a signal handler removes: paths copied into fixed storage up front, since the
// handler may only call async-signal-safe functions (unlink, rmdir, signal, raise).
struct SignalCleanup {
  // RemoveOnSignals needs ten entries, a certificate and a key for each of five pairs; raise this
  // when more than three pairs are added.
  static constexpr std::size_t kMaxFiles = 16;
  // Includes the terminating zero, so the longest path that fits has 511 characters.
  static constexpr std::size_t kMaxPath = 512;
  std::array<std::array<char, kMaxPath>, kMaxFiles> files{};
  std::size_t fileCount = 0;
  std::array<char, kMaxPath> directory{};
};

}  // namespace

// Global because a signal handler gets only the signal number and has no other way to the paths.
static SignalCleanup s_signalCleanup;

static void CopyPath(std::array<char, SignalCleanup::kMaxPath>& to, const std::string& path) {
  // A path that does not fit is not cut short, since a shortened path could name something else;
  // the entry stays an empty string.
  if (path.size() >= to.size()) return;
  path.copy(to.data(), path.size());
  to[path.size()] = '\0';
}

static void RemoveCertificatesAndStop(int signalNumber) {
  for (std::size_t i = 0; i < s_signalCleanup.fileCount; ++i) {
    unlink(s_signalCleanup.files[i].data());
  }
  // rmdir removes only an empty folder, so the files have to go first.
  rmdir(s_signalCleanup.directory.data());
  // With the default action back in place, raising the signal again ends the process as killed by
  // that signal, which is what its parent then sees.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// A run stopped by Ctrl-C or SIGTERM (the demo's site, a test run cut short) removes its
// certificates and keys too; a handler the program installed itself is left in place.
static void RemoveOnSignals(const TestCertificates& certs) {
  for (const CertificateFiles* files : {&certs.authority, &certs.server, &certs.wrongHost,
                                        &certs.selfSigned, &certs.otherSelfSigned}) {
    for (const std::string* path : {&files->certificate, &files->key}) {
      if (s_signalCleanup.fileCount == SignalCleanup::kMaxFiles) break;
      CopyPath(s_signalCleanup.files[s_signalCleanup.fileCount++], *path);
    }
  }
  // The paths are all in place before the first handler is installed, so a signal cannot find them
  // half written.
  CopyPath(s_signalCleanup.directory, certs.directory);
  for (int signalNumber : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    // An ignored signal is left alone as well, since SIG_IGN is not SIG_DFL.
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction cleanup {};
    cleanup.sa_handler = &RemoveCertificatesAndStop;
    sigemptyset(&cleanup.sa_mask);
    sigaction(signalNumber, &cleanup, nullptr);
  }
}

static void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

static void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Gives the extension code both certificates; the subject key identifier "hash" is computed from
  // the subject's public key, so that key must be set before.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  // X509_add_ext stores a copy, at the end for -1, so the extension made here is still ours to
  // free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `commonName`; self-signed when issuer is null.
static Issued MakeCertificate(const char* commonName, const char* subjectAltName, bool isCa,
                              const Issued* issuer, long serial) {
  Issued out;
  out.key.reset(EVP_EC_gen("P-256"));
  Check(out.key != nullptr, "key");
  out.cert.reset(X509_new());
  X509* cert = out.cert.get();
  // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago (-3600 seconds) until a day from now (86400), so a clock slightly
  // behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, out.key.get());
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Test Run"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Without an issuer the certificate names itself, which works only because its subject name was
  // filled in above.
  X509* issuerCert = issuer ? issuer->cert.get() : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
  AddExtension(cert, issuerCert, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(cert, issuerCert, NID_key_usage,
               isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
  AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
  // The authority passes null and gets neither host names nor the server usage.
  if (subjectAltName) {
    AddExtension(cert, issuerCert, NID_subject_alt_name, subjectAltName);
    AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
  }
  // Signing comes last because the signature covers all the fields and extensions set before; a
  // later change would make it invalid.
  EVP_PKEY* signingKey = issuer ? issuer->key.get() : out.key.get();
  Check(X509_sign(cert, signingKey, EVP_sha256()) > 0, "sign");
  return out;
}

static CertificateFiles WriteFiles(const std::string& directory, const std::string& stem,
                                   const Issued& issued) {
  CertificateFiles files{directory + "/" + stem + ".crt", directory + "/" + stem + ".key"};
  FILE* certFile = std::fopen(files.certificate.c_str(), "w");
  Check(certFile != nullptr, "open certificate file");
  PEM_write_X509(certFile, issued.cert.get());
  std::fclose(certFile);
  // Only the owner may read a private key, from its first byte on.
  const int keyDescriptor = open(files.key.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Check(keyDescriptor >= 0, "open key file");
  FILE* keyFile = fdopen(keyDescriptor, "w");
  // The descriptor has no owner when fdopen fails, and Check throws, so it is closed first.
  // Otherwise fclose below closes it along with the stream.
  if (!keyFile) close(keyDescriptor);
  Check(keyFile != nullptr, "open key file");
  PEM_write_PrivateKey(keyFile, issued.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(keyFile);
  return files;
}

static TestCertificates Generate() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ltv-certs-XXXXXX").string();
  // mkdtemp makes the folder 0700.
  Check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
  TestCertificates out;
  out.directory = pattern;
  const char* localNames = "IP:127.0.0.1,DNS:localhost";
  // Stays in memory through the next two calls, which sign with its key; the serial numbers 1 to 5
  // keep the certificates distinct.
  const Issued authority = MakeCertificate("Test Run CA", nullptr, true, nullptr, 1);
  out.authority = WriteFiles(out.directory, "authority", authority);
  out.server = WriteFiles(out.directory, "server",
                          MakeCertificate("127.0.0.1", localNames, false, &authority, 2));
  out.wrongHost =
      WriteFiles(out.directory, "wronghost",
                 MakeCertificate("wrong.invalid", "DNS:wrong.invalid", false, &authority, 3));
  // Has the same names as the server certificate but no authority behind it, so a client can
  // object only to the issuer. The next one differs from it in key and serial number, which lets a
  // test tell two self-signed certificates apart.
  out.selfSigned = WriteFiles(out.directory, "selfsigned",
                              MakeCertificate("127.0.0.1", localNames, false, nullptr, 4));
  out.otherSelfSigned = WriteFiles(out.directory, "otherselfsigned",
                                   MakeCertificate("127.0.0.1", localNames, false, nullptr, 5));
  return out;
}

const TestCertificates& TestCertificates::Get() {
  // A local static is initialized once, even with several threads calling, and again on the next
  // call if Generate threw.
  static const TestCertificates s_certificates = Generate();
  // Made after the certificates and thus destroyed before them; it has its own copy of the path.
  static const FolderRemover s_remover(s_certificates.directory);
  // The comma expression makes the installing of the handlers part of a static's initialization,
  // so it also happens once.
  static const bool s_onSignals = (RemoveOnSignals(s_certificates), true);
  (void)s_onSignals;
  return s_certificates;
}

}  // namespace ltv::test
