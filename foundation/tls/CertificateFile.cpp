/*
 * Makes and inspects TLS certificates with OpenSSL. make_self_signed generates a P-256 key and
 * fills in a self-signed X.509 certificate signed with SHA-256. It then writes key and certificate
 * as PEM files through AtomicFileStream. fingerprint reads a PEM certificate back and reports its
 * SHA-256 digest as colon-separated uppercase hex. OpenSSL objects sit in unique_ptrs with the
 * Free deleter, so every early return releases them.
 */
#include "foundation/tls/CertificateFile.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

#include "foundation/stream/AtomicFileStream.h"
#include "foundation/stream/IOException.h"
#include "foundation/tls/TlsContext.h"

namespace tarn {

namespace {

struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// The PEM text a writer puts into a memory BIO.
template <typename Write>
std::optional<std::string> pem_of(Write write) {
    // A failure of the BIO or of the writer gives nullopt; OpenSSL PEM writers answer 1 on
    // success.
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) return std::nullopt;
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // The memory BIO's data has no terminator; the length comes from BIO_get_mem_data.
    return std::string(data, static_cast<std::size_t>(size));
}

bool write_file(const std::string& path, const std::string& text, mode_t permissions) {
    try {
        AtomicFileStream file(path, permissions);
        file.write(text.data(), text.size());
        // Exceptions of the file stream become false, so callers see one kind of failure.
        return file.commit();
    } catch (const IOException&) {
        return false;
    }
}

}  // namespace

std::string fingerprint_of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A failed digest gives an empty string.
    if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1) return {};
    std::string text;
    char pair[4];
    for (unsigned int i = 0; i < size; ++i) {
        // pair holds ":XX" plus the terminator. Example: digest bytes 0xAB and 0x01 give "AB:01".
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : ":%02X", digest[i]);
        text += pair;
    }
    return text;
}

bool CertificateFile::make_self_signed(const std::string& certificate_file, const std::string& key_file,
                                       const std::string& name, std::string& error) {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    Owned<X509> certificate(X509_new());
    if (!key || !certificate) {
        error = tls_error_text();
        return false;
    }
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit cleared, the DER integer is positive.
    serial[0] &= 0x7F;  // a positive number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    bool made =
        number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())) != nullptr;
    BN_free(number);
    // Version value 2 means X.509 v3, which the extension below requires. Validity starts one hour
    // before now and runs ten years of 365 days. Because of &&, each step runs only if the earlier
    // ones succeeded.
    made = made && X509_set_version(certificate.get(), 2) == 1 &&
           X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60 * 60) != nullptr &&
           X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 60 * 60) != nullptr &&
           X509_set_pubkey(certificate.get(), key.get()) == 1;
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    made = made &&
           X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0) == 1 &&
           X509_set_issuer_name(certificate.get(), subject) == 1;
    const std::string names = "DNS:" + name + ",DNS:localhost,IP:127.0.0.1";
    Owned<X509_EXTENSION> alternative(
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, const_cast<char*>(names.c_str())));
    // Signing comes last because the signature covers every field set above.
    made = made && alternative && X509_add_ext(certificate.get(), alternative.get(), -1) == 1 &&
           X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0;
    if (!made) {
        error = "the certificate cannot be made: " + tls_error_text();
        return false;
    }
    auto key_pem = pem_of([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    auto certificate_pem = pem_of([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    // The key file gets owner-only permissions 0600 and the certificate 0644; the key is written
    // first.
    if (!key_pem || !certificate_pem || !write_file(key_file, *key_pem, 0600) ||
        !write_file(certificate_file, *certificate_pem, 0644)) {
        error = "the certificate cannot be written to " + certificate_file + " and " + key_file;
        return false;
    }
    return true;
}

std::optional<std::string> CertificateFile::fingerprint(const std::string& certificate_file) {
    Owned<BIO> bio(BIO_new_file(certificate_file.c_str(), "r"));
    if (!bio) return std::nullopt;
    // Only the first certificate in the file is read.
    Owned<X509> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) return std::nullopt;
    return fingerprint_of(certificate.get());
}

}  // namespace tarn
