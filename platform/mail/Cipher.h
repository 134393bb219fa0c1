#pragma once
// Enciphers remembered mail passwords with a secret key kept outside the database: a per-user key file
// (keyFilePath(), created with mode 0600 on first use). The stored text names its format, so text this
// component did not write is refused instead of decrypted into garbage.
#include <QString>
#include <stdexcept>

namespace mail {

struct CipherError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text to store; throws CipherError when the key file cannot be read or created.
QString Encrypt(const QString& senha);
// The password back; an empty text gives an empty password. Throws CipherError for anything this
// component did not write with the same key.
QString Decrypt(const QString& armazenada);

} // namespace mail
