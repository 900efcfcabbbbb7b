#pragma once

#include <optional>
#include <string>

typedef struct x509_st X509;

namespace tarn {

// The certificate files of a TLS server: a self-signed certificate made and kept for a
// server that has none from an authority, and the fingerprint a browser shows its user to
// pin it (the administrator reads the same one in the server's output).
class CertificateFile {
public:
    // Makes an EC P-256 key and a self-signed certificate (SHA-256, ten years, CN `name`,
    // subject alternative names `name`, localhost and 127.0.0.1) and writes them as PEM:
    // the key readable by its owner only, each through a temporary file renamed into place.
    // False with the reason in `error`.
    static bool make_self_signed(const std::string& certificate_file, const std::string& key_file,
                                 const std::string& name, std::string& error);

    // The SHA-256 fingerprint of the first certificate in a PEM file, "AB:CD:…"; nullopt
    // when the file holds none.
    static std::optional<std::string> fingerprint(const std::string& certificate_file);
};

// SHA-256 of a certificate's DER form as 32 colon-separated pairs of capital hex digits.
std::string fingerprint_of(X509* certificate);

}  // namespace tarn
