#pragma once
// What the three exports of libfollowup.so do, and the load and unload blocks. The exports themselves are
// thin C wrappers in Exports.cpp, so that only they leave the library.
#include <QDateTime>
#include <cstdint>
#include <functional>

namespace host {

// Load: creates the module's objects in slot order (the data module last) and sets the short date
// format. Needs the host's QApplication.
void libraryLoaded();
// Unload: releases what LibExit left alive (the report lookup, modeless screens).
void libraryUnloading();

void DBSync(std::int32_t first, std::int32_t dbHandle, std::int32_t third);
void executa_consulta_follow_up(std::int32_t first, std::int32_t modal);
void LibExit();

// The clocks the modal time check compares; by default the server's SYSDATE and the machine's clock.
using Clock = std::function<QDateTime()>;
void setServerClock(Clock clock);   // empty: GetDataServidor
void setLocalClock(Clock clock);    // empty: db::now, the one clock
// Whether server and local time are within 0.125 day (three hours) of each other, either way.
bool clocksAgree(const QDateTime& server, const QDateTime& local);

// The language number of a LANGUAGE parameter: 1 when missing or not an integer.
int languageOf(const QString& value);

// The short date format of text conversions without an explicit format.
QString shortDateFormat();

} // namespace host
