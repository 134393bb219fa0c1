// The remembered-password cipher: a round trip through the per-user key file, the file's mode, and text
// this component did not write refused cleanly.
#include "platform/mail/Cipher.h"
#include "platform/mail/Options.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives each test its own key file in a temporary folder, so no real user key is read or written.
class Cipher : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The folders cfg/followup do not exist yet; the first encryption has to create them along
        // with the key.
        useKey(dir_.filePath(QStringLiteral("cfg/followup/mail.key")));
    }
    // The options are shared by the whole process, so the defaults are put back for the next test.
    void TearDown() override { mail::setOptions(mail::Options{}); }
    void useKey(const QString& path)
    {
        mail::Options o;
        o.keyFile = path;
        mail::setOptions(o);
    }
    QTemporaryDir dir_;
};

TEST_F(Cipher, roundTripWithAKeyFileOnlyTheUserCanRead)
{
    // The accented letter and the trailing blank must both survive the round trip.
    const QString senha = QStringLiteral("pãodequeijo#2025 ");
    const QString a = mail::Encrypt(senha), b = mail::Encrypt(senha);
    EXPECT_NE(a, b);   // fresh nonce every time
    EXPECT_FALSE(a.contains(senha));
    EXPECT_LE(a.size(), 255);
    EXPECT_EQ(mail::Decrypt(a), senha);
    EXPECT_EQ(mail::Decrypt(b), senha);
    // Empty text is no error: it decrypts to empty text.
    EXPECT_EQ(mail::Decrypt(QString()), QString());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(mail::keyFilePath()).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Collects the Qt messages logged during run. A message handler is a plain function pointer and
// cannot capture, so the lambda reaches the list through a static pointer.
QStringList warningsOf(const std::function<void()>& run)
{
    static QStringList* seen = nullptr;
    QStringList out;
    seen = &out;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        *seen << m;
    });
    run();
    qInstallMessageHandler(previous);
    return out;
}

// A key others may read still works, with one warning that names it.
TEST_F(Cipher, aKeyOthersMayReadIsUsedWithAWarning)
{
    const QString stored = mail::Encrypt(QStringLiteral("segredo"));
    ASSERT_EQ(::chmod(QFile::encodeName(mail::keyFilePath()).constData(), 0644), 0);
    const QStringList warnings = warningsOf([&] {
        EXPECT_EQ(mail::Decrypt(stored), QStringLiteral("segredo"));
        EXPECT_EQ(mail::Decrypt(stored), QStringLiteral("segredo"));
    });
    ASSERT_EQ(warnings.size(), 1) << warnings.join(u'|').toStdString();
    EXPECT_TRUE(warnings[0].contains(mail::keyFilePath()) && warnings[0].contains(QLatin1String("644")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warningsOf([] { mail::Encrypt(QStringLiteral("x")); }).isEmpty());   // said once
}

TEST_F(Cipher, foreignOrDamagedTextIsRefused)
{
    const QString mine = mail::Encrypt(QStringLiteral("segredo"));
    QString flipped = mine;
    // Replaces one character with a different one: "A" becomes "B", anything else becomes "A". The
    // third from the end is never Base64 padding, which takes at most two places.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // In order: no prefix, invalid Base64, too little data, one altered character and a cut-off
    // end.
    const QString cases[] = {QStringLiteral("segredo"), QStringLiteral("FUM1:não-é-base64"), QStringLiteral("FUM1:AAAA"),
                             flipped, mine.left(mine.size() - 4)};
    for (const QString& c : cases)
        EXPECT_THROW(mail::Decrypt(c), mail::CipherError) << c.toStdString();

    useKey(dir_.filePath(QStringLiteral("outro.key")));   // another user's key
    EXPECT_THROW(mail::Decrypt(mine), mail::CipherError);
}

} // namespace
