#pragma once
// Settings of a deployment that must not be built into the module (the role password, the development
// connection). Read from the environment first (FOLLOWUP_ROLE_PASSWORD, ...), else from "followup.ini"
// beside the host executable, section [Database] (RolePassword=, DevServer=, DevUser=, DevPassword=).
#include <QString>

namespace host {

enum class Setting { RolePassword, DevServer, DevUser, DevPassword };

QString deploymentSetting(Setting which);
// The file the settings are read from when not in the environment.
QString settingsFilePath();

} // namespace host
