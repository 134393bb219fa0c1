#pragma once
// Settings of the mail component that belong to the installation, not to a company: the extra CA file
// for a company's own mail server, whether certificates are verified (on unless explicitly turned off),
// the time-outs, and the key file of the password cipher. Read from the environment first
// (FOLLOWUP_MAIL_CA_FILE, FOLLOWUP_MAIL_VERIFY_CERTIFICATE=0, FOLLOWUP_MAIL_CONNECT_TIMEOUT,
// FOLLOWUP_MAIL_TIMEOUT, FOLLOWUP_MAIL_KEY_FILE), else from "followup.ini" beside the executable,
// section [Mail] (CaFile=, VerifyCertificate=, ConnectTimeout=, Timeout=, KeyFile=).
#include <QString>

namespace mail {

struct Options {
    QString caFile;                 // empty: the system's certificate store only
    bool verifyCertificate = true;
    int connectTimeoutSeconds = 20;
    int timeoutSeconds = 120;       // the whole conversation, attachments included
    QString keyFile;                // empty: keyFilePath()'s default
};

// The settings as the environment and the settings file give them.
Options options();
// Replaces the settings for this process (tests, and callers that read their own configuration).
void setOptions(const Options& o);

// Where the per-user key file lives: the setting, else ~/.config/followup/mail.key.
QString keyFilePath();

} // namespace mail
