#pragma once
// A throw-away certificate for the sample site, made at start-up so that no
// key is ever stored. It names 127.0.0.1 and localhost, and a client trusts
// it by taking its PEM file as CA file. An expired one stands for a site
// whose certificate was not renewed.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace stf::sample {

class TSelfSignedCert {
 public:
  explicit TSelfSignedCert(bool expired = false);
  ~TSelfSignedCert();
  TSelfSignedCert(const TSelfSignedCert&) = delete;
  TSelfSignedCert& operator=(const TSelfSignedCert&) = delete;

  bool IsValid() const { return cert_ && key_; }
  X509* Cert() const { return cert_; }
  EVP_PKEY* Key() const { return key_; }
  // Writes the certificate (never the key) as PEM.
  bool WriteCertPem(const std::string& fileName) const;

 private:
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace stf::sample
