// Certificates made for one test run: a test CA, leaf certificates for 127.0.0.1 and two
// self-signed ones, written as PEM files into a temporary folder that is removed at exit.
#pragma once

#include <string>

namespace ltv::test {

// One certificate and its key as PEM files.
struct CertificateFiles {
  std::string certificate;
  std::string key;
};

// The certificates of this process, generated on first use.
struct TestCertificates {
  std::string directory;
  CertificateFiles authority;        // the test CA; a client trusts it through its CA file option
  CertificateFiles server;           // 127.0.0.1 and localhost, signed by the test CA
  CertificateFiles wrongHost;        // signed by the test CA for another host name only
  CertificateFiles selfSigned;       // 127.0.0.1, self-signed
  CertificateFiles otherSelfSigned;  // 127.0.0.1, self-signed with another key

  static const TestCertificates& Get();
};

}  // namespace ltv::test
