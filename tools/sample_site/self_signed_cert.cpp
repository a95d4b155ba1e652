/*
 * Builds a self-signed certificate and its key in memory and keeps both only when every step
 * worked, so IsValid tells whether a server may use them. WriteCertPem writes the certificate
 * alone as a PEM file.
 */
#include "tools/sample_site/self_signed_cert.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace stf::sample {
namespace {

// The context has no config database and names the certificate as both issuer and subject, since
// it signs itself. X509_add_ext stores a copy, so the made extension is freed either way.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

}  // namespace

TSelfSignedCert::TSelfSignedCert(bool expired) {
  constexpr long Day = 24 * 3600;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago to 30 days ahead; the expired one ran from 60 to 30 days ago.
    X509_gmtime_adj(X509_getm_notBefore(cert), expired ? -60 * Day : -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), expired ? -30 * Day : 30 * Day);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    ok = AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
         X509_sign(cert, key, EVP_sha256()) > 0;
  }
  if (ok) {
    cert_ = cert;
    key_ = key;
  } else {
    // On failure both stay null and IsValid is false; each free accepts a null pointer.
    X509_free(cert);
    EVP_PKEY_free(key);
  }
}

TSelfSignedCert::~TSelfSignedCert() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

bool TSelfSignedCert::WriteCertPem(const std::string& fileName) const {
  if (!cert_) return false;
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) return false;
  const bool written = PEM_write_X509(file, cert_) == 1;
  return std::fclose(file) == 0 && written;
}

}  // namespace stf::sample
