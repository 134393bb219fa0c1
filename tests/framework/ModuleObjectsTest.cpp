// The shared lookup dialogs are created by the module's load block and released as the host expects.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "host/ModuleObjects.h"
#include <gtest/gtest.h>

TEST(ModuleObjects, LookupDialogsLiveFromLoadUntilLibExitExceptTheReportOne)
{
    for (host::Slot s : {host::Slot::PesquisaGlobal, host::Slot::PesquisaGlobal2, host::Slot::PesquisaGlobal5,
                         host::Slot::PesquisaGlobal5Report})
        ASSERT_TRUE(host::hasModuleObject(s));
    host::createModuleObjects();
    ASSERT_NE(F_PesquisaGlobal, nullptr);
    ASSERT_NE(F_PesquisaGlobal2, nullptr);
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(F_PesquisaGlobal->windowTitle(), "Pesquisa ");

    host::destroyModuleObjects();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    ASSERT_NE(F_PesquisaGlobal5Report, nullptr) << "left to the application object";

    host::releaseApplicationObjects();
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}
