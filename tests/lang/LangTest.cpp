/*
 * Checks that the texts of a form follow the active language while the program runs. A
 * LangDispatcher holds the active language, numbered from 1, and a FormTranslation holds three
 * texts per entry in the order Portuguese, Spanish, English and writes the active one into the
 * widgets it finds by object name. Form builds a small translated screen; the tests switch the
 * dispatcher and read the widgets back. Where a test uses both, the dispatcher is created before
 * the forms, so that they can attach to it.
 */
#include "platform/lang/FormTranslation.h"
#include "platform/lang/LangDispatcher.h"
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form with the kinds of widgets a screen translates.
struct Form {
    // Owns the widgets: button, label and box are its children and are destroyed with it, so they
    // must not be deleted separately.
    std::unique_ptr<QWidget> w{new QWidget};
    QPushButton* sair;
    QLabel* label;
    QGroupBox* box;
    lang::FormTranslation* tr;

    // Without an argument the form attaches to LangDispatcher::current(); if there is none, it
    // shows Portuguese.
    explicit Form(lang::LangDispatcher* d = nullptr)
    {
        // The object names are the keys used by setCaption and setHint below. The name of the form
        // itself addresses the window title.
        w->setObjectName(QStringLiteral("F_Teste"));
        auto* lay = new QVBoxLayout(w.get());
        sair = new QPushButton(w.get());
        sair->setObjectName(QStringLiteral("B_Sair"));
        label = new QLabel(w.get());
        label->setObjectName(QStringLiteral("Label1"));
        box = new QGroupBox(w.get());
        box->setObjectName(QStringLiteral("GroupBox1"));
        lay->addWidget(sair);
        lay->addWidget(label);
        lay->addWidget(box);
        tr = new lang::FormTranslation(w.get(), d);
        tr->setCaption(QStringLiteral("F_Teste"), {QStringLiteral("Teste"), QStringLiteral("Prueba"), QStringLiteral("Test")});
        tr->setCaption(QStringLiteral("B_Sair"), {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
        // The Spanish text is left empty on purpose, to exercise the fallback to Portuguese.
        tr->setCaption(QStringLiteral("Label1"), {QStringLiteral("Empresa"), QString(), QStringLiteral("Company")});
        tr->setCaption(QStringLiteral("GroupBox1"), {QStringLiteral("Período"), QStringLiteral("Periodo"), QStringLiteral("Period")});
        // No widget has this name, so apply() must pass over the entry; each test that builds a
        // Form covers this.
        tr->setCaption(QStringLiteral("Nao_Existe"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        tr->setHint(QStringLiteral("B_Sair"), {QStringLiteral("Fecha"), QStringLiteral("Cierra"), QStringLiteral("Closes")});
        tr->setString(QStringLiteral("IDS_0"), {QStringLiteral("Deseja excluir registro?"),
                                               QStringLiteral("Desea borrar el registro?"),
                                               QStringLiteral("Do you delete record?")});
        // Comes after all entries are registered, since it writes the texts to the widgets.
        tr->apply();
    }
};

TEST(LangDispatcher, languagesAndRange)
{
    lang::LangDispatcher d;
    EXPECT_EQ(d.languageNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    EXPECT_EQ(d.activeLanguage(), 1);
    int changes = 0;
    QObject::connect(&d, &lang::LangDispatcher::languageChanged, [&] { ++changes; });
    // The valid range is 1 to 3, so 0 and 4 are the nearest values outside it. A refused value
    // leaves the active language unchanged.
    EXPECT_FALSE(d.setActiveLanguage(0));
    EXPECT_FALSE(d.setActiveLanguage(4));
    EXPECT_EQ(d.activeLanguage(), 1);
    EXPECT_TRUE(d.setActiveLanguage(3));
    EXPECT_TRUE(d.setActiveLanguage(3));   // same language: no second signal
    EXPECT_EQ(changes, 1);
}

TEST(LangDispatcher, currentIsTheLatestLiveOne)
{
    lang::LangDispatcher outer;
    {
        lang::LangDispatcher inner;
        EXPECT_EQ(lang::LangDispatcher::current(), &inner);
    }
    // Destroying the inner dispatcher brings the outer one back, so remembering just the last one
    // created would not be enough.
    EXPECT_EQ(lang::LangDispatcher::current(), &outer);
}

TEST(FormTranslation, switchingLanguageRetitlesOpenForms)
{
    lang::LangDispatcher d;
    Form a, b;   // linked through LangDispatcher::current()
    a.w->show();
    EXPECT_EQ(a.w->windowTitle(), QStringLiteral("Teste"));
    EXPECT_EQ(a.sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(a.sair->toolTip(), QStringLiteral("Fecha"));

    d.setActiveLanguage(2);
    // Form b was never shown, yet it is retitled as well: the switch reaches attached forms,
    // visible or not.
    for (Form* f : {&a, &b}) {
        EXPECT_EQ(f->w->windowTitle(), QStringLiteral("Prueba"));
        EXPECT_EQ(f->sair->text(), QStringLiteral("&Salir"));
        EXPECT_EQ(f->box->title(), QStringLiteral("Periodo"));
        EXPECT_EQ(f->label->text(), QStringLiteral("Empresa"));   // empty Spanish text: Portuguese
        EXPECT_EQ(f->sair->toolTip(), QStringLiteral("Cierra"));
    }
    d.setActiveLanguage(3);
    EXPECT_EQ(a.label->text(), QStringLiteral("Company"));
    EXPECT_EQ(a.tr->GetTextOrDefault(QStringLiteral("IDS_0")), QStringLiteral("Do you delete record?"));
    // An unknown identifier gives empty text, not the identifier itself.
    EXPECT_TRUE(a.tr->GetTextOrDefault(QStringLiteral("IDS_9")).isEmpty());
}

TEST(FormTranslation, newFormStartsInActiveLanguageAndDeadFormsAreForgotten)
{
    lang::LangDispatcher d;
    d.setActiveLanguage(3);
    {
        // Created after the switch to English, so the text must be right without another language
        // change.
        Form gone(&d);
        EXPECT_EQ(gone.sair->text(), QStringLiteral("E&xit"));
    }
    d.setActiveLanguage(2);   // must not touch the destroyed form
    Form f(&d);
    EXPECT_EQ(f.tr->GetTextOrDefault(QStringLiteral("IDS_0")), QStringLiteral("Desea borrar el registro?"));
}

TEST(FormTranslation, withoutDispatcherUsesPortuguese)
{
    // A dispatcher left alive by an earlier test would attach itself to the form and void this
    // check.
    ASSERT_EQ(lang::LangDispatcher::current(), nullptr);
    Form f;
    EXPECT_EQ(f.sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(f.tr->GetTextOrDefault(QStringLiteral("IDS_0")), QStringLiteral("Deseja excluir registro?"));
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // also when ctest lists the tests
    // Widgets need an existing QApplication, so it is created before the tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
