#pragma once
// The screenshot tour: drives the follow-up screens the module has opened, as a user would, through Qt's
// object names only, and saves a picture of each screen.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

namespace erphost {

// Where the tour writes when erp-host runs without a display and no folder was given.
QString defaultTourFolder();

// The database lacks a showcase the tour looks for: the screens that were shown worked, some could not be.
struct TourGap : std::runtime_error {
    TourGap(QStringList written, const QString& what)
        : std::runtime_error(what.toStdString()), pictures(std::move(written)) {}
    QStringList pictures;   // the files written before and after the gap
};

// Runs the tour over the modeless follow-up screen already shown; returns the files written. The connection
// (the one handed to the module) tells the tour which order has the items worth showing.
// Throws HostError when a screen or button is missing or a picture cannot be saved, TourGap when the
// database lacks what a screen should show.
QStringList runTour(const QString& folder, std::int32_t connection);

} // namespace erphost
