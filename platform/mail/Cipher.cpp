/*
 * Turns passwords into storable text and back with libsodium's secretbox, under a key kept in a
 * file of its own. Encrypt and Decrypt both fetch that key through key(), which creates it on
 * first use and reads it from disk on every call. The stored text is the prefix followed by base64
 * of nonce, authentication tag and ciphertext. Failures of the key file and unreadable stored
 * texts surface as CipherError.
 */
#include "platform/mail/Cipher.h"
#include "platform/mail/Options.h"

#include <QByteArray>
#include <QDebug>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mail {

namespace {

const QByteArray kPrefix = "FUM1:";   // format of the stored text: prefix, base64 of nonce + box

void initSodium()
{
    // The static runs sodium_init once per process; it returns 1 when the library was already
    // initialised, so only negative values are errors.
    static const int rc = sodium_init();
    if (rc < 0)
        throw CipherError("libsodium não pôde ser iniciada");
}

std::string describe(const QString& what, const QString& path)
{
    // Reads errno, so it has to be called before another system call can overwrite it.
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))).toStdString();
}

// Reads the key, creating it (and its folder, 0700) when there is none yet.
QByteArray key()
{
    initSodium();
    const QString path = keyFilePath();
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // Only a missing file leads to a new key. Other errors, such as denied permission, fall
    // through to the throw below, since a new key could not open the passwords already stored.
    if (fd < 0 && errno == ENOENT) {
        const QString dir = QFileInfo(path).absolutePath();
        if (!QDir().exists(dir)) {
            QDir().mkpath(dir);
            ::chmod(QFile::encodeName(dir).constData(), 0700);
        }
        unsigned char fresh[crypto_secretbox_KEYBYTES];
        crypto_secretbox_keygen(fresh);
        // O_EXCL: when another process creates it first, its key is the one everybody reads.
        const int w = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (w >= 0) {
            ::fchmod(w, 0600);
            // The key counts as written only when all its bytes went out and fsync succeeded,
            // because passwords encrypted under a lost key cannot be recovered.
            const bool ok = ::write(w, fresh, sizeof fresh) == ssize_t(sizeof fresh) && ::fsync(w) == 0;
            ::close(w);
            sodium_memzero(fresh, sizeof fresh);
            if (!ok) {
                ::unlink(native.constData());
                throw CipherError(describe(QStringLiteral("Não foi possível gravar a chave de senhas"), path));
            }
        } else if (errno != EEXIST) {
            sodium_memzero(fresh, sizeof fresh);
            throw CipherError(describe(QStringLiteral("Não foi possível criar a chave de senhas"), path));
        }
        // Reads back from the file whether this process or another created it, so both end up with
        // the same key.
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        throw CipherError(describe(QStringLiteral("Não foi possível ler a chave de senhas"), path));
    // A key others may read deciphers every remembered password: said once per key and process, not
    // refused, so a send in progress still goes.
    struct stat st {};
    // The mask covers the group and other bits: mode 0640 leaves 040 and warns, 0600 leaves 0 and
    // stays silent.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
        static QSet<QString> warned;
        if (!warned.contains(path)) {
            warned.insert(path);
            qWarning().noquote() << QStringLiteral("Atenção: a chave de senhas %1 pode ser lida por outros usuários (modo %2); "
                                                   "restrinja-a com chmod 600.")
                                        .arg(path)
                                        .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
        }
    }
    QByteArray k(crypto_secretbox_KEYBYTES, '\0');
    const ssize_t n = ::read(fd, k.data(), size_t(k.size()));
    ::close(fd);
    // A file shorter than the key is refused here; bytes beyond the key's length are not looked
    // at.
    if (n != k.size())
        throw CipherError(QStringLiteral("A chave de senhas %1 está danificada.").arg(path).toStdString());
    return k;
}

} // namespace

QString Encrypt(const QString& senha)
{
    const QByteArray k = key();
    const QByteArray plain = senha.toUtf8();
    // Nonce of 24 bytes, tag of 16, then as many bytes as the UTF-8 text: a 4-byte password gives
    // 44 bytes, 60 characters in base64 and 65 with the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh random nonce for each call, as secretbox must not see one twice under the same key.
    // The same password therefore gives a different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce, reinterpret_cast<const unsigned char*>(k.constData()));
    return QString::fromLatin1(kPrefix + out.toBase64());
}

QString Decrypt(const QString& armazenada)
{
    // Nothing stored means no password, and the key file is not touched or created.
    if (armazenada.isEmpty())
        return {};
    const QByteArray text = armazenada.toLatin1();
    const auto refused = [] { return CipherError("A senha armazenada não pôde ser lida; informe-a novamente."); };
    if (!text.startsWith(kPrefix))
        throw refused();
    const auto result = QByteArray::fromBase64Encoding(text.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = result ? &result.decoded : nullptr;
    // Shorter data could not hold nonce and tag, and the sizes computed below would go negative.
    // Exactly 40 bytes is valid: it is an empty password.
    if (!decoded || decoded->size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw refused();
    const QByteArray k = key();
    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded->constData());
    const qsizetype boxSize = decoded->size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray plain(boxSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    // The tag is checked before anything is deciphered, so an altered text or a different key ends
    // in the same refusal instead of a garbled password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(boxSize), nonce, reinterpret_cast<const unsigned char*>(k.constData())) != 0)
        throw refused();
    return QString::fromUtf8(plain);
}

} // namespace mail
