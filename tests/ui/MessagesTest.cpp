// The scripted double of the message service that every screen test uses.
#include "UiFixture.h"
#include "platform/ui/Messages.h"

TEST(ScriptedMessages, AnswersInOrderRecordsEverythingAndFallsBackToClosing)
{
    ui::ScriptedMessages s;
    // An answer waits for its own kind of question: the unscripted box below gets Cancel although
    // the typed text is still queued.
    s.answer(ui::Button::Yes).input(QStringLiteral("typed")).file(QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::MsgKind::Confirmation, ui::Buttons::YesNo),
              ui::Button::Yes);
    // Unscripted questions answer as if the box was closed.
    EXPECT_EQ(ui::MessageDlg(QStringLiteral("Gravar?"), ui::MsgKind::Confirmation, ui::Buttons::YesNoCancel),
              ui::Button::Cancel);
    EXPECT_EQ(ui::MessageBox(QStringLiteral("Cuidado"), QStringLiteral(".:: Advertência ::."), ui::MsgKind::Warning),
              ui::Button::OK);
    ui::ShowMessage(QStringLiteral("Informe a data inicial do período de emissão!"));
    EXPECT_EQ(ui::InputQuery(QStringLiteral("Senha"), QStringLiteral("Informe")), std::optional<QString>(QStringLiteral("typed")));
    // The text was used up by the prompt before, so this one falls back to its default.
    EXPECT_EQ(ui::InputBox(QStringLiteral("Senha"), QStringLiteral("Outra"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ui::saveFileName(QStringLiteral("Salvar")), QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(ui::openFileName(QStringLiteral("Abrir")), QString());
    ui::beep();

    // Input prompts record their prompt and not their title. The two file dialogs add empty texts,
    // while the beep adds no entry and is counted separately.
    EXPECT_EQ(s.texts(), (QStringList{QStringLiteral("Deseja excluir registro?"), QStringLiteral("Gravar?"),
                                      QStringLiteral("Cuidado"),
                                      QStringLiteral("Informe a data inicial do período de emissão!"),
                                      QStringLiteral("Informe"), QStringLiteral("Outra"), QString(), QString()}));
    EXPECT_EQ(s.shown()[0].kind, ui::MsgKind::Confirmation);
    // The call gave no caption; this one follows from the kind of message.
    EXPECT_EQ(s.shown()[0].caption, QStringLiteral("Confirmação"));
    EXPECT_EQ(s.shown()[2].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(s.shown()[2].via, ui::ShownMessage::Via::Box);
    EXPECT_EQ(s.shown()[3].via, ui::ShownMessage::Via::Show);
    EXPECT_EQ(s.beeps(), 1);
    EXPECT_EQ(s.pendingAnswers(), 0);

    {   // A nested script takes over and hands back.
        ui::ScriptedMessages inner;
        inner.answer(ui::Button::No);
        EXPECT_EQ(ui::MessageDlg(QStringLiteral("?"), ui::MsgKind::Confirmation, ui::Buttons::YesNo), ui::Button::No);
        EXPECT_EQ(inner.shown().size(), 1);
    }
    // The inner script is gone, so the outer one records this message.
    ui::MessageDlg(QStringLiteral("depois"), ui::MsgKind::Information);
    EXPECT_EQ(s.last().text, QStringLiteral("depois"));
}

TEST(ScriptedMessages, ClipboardRoundTrip)
{
    ui::setClipboardText(QStringLiteral("1.234,50"));
    EXPECT_EQ(ui::clipboardText(), QStringLiteral("1.234,50"));
}
