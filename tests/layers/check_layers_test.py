#!/usr/bin/python3
"""Runs scripts/check-layers on small trees: each case is one file, and whether the check must refuse it."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

CASES = [
    # file, its include line, refused
    ("followup/screens/A.cpp", '#include "followup/data/WriteOff.h"', False),
    ("followup/data/A.cpp", '#include "followup/screens/U_Follow_Up.h"', True),   # data knows no screen
    ("followup/data/A.cpp", '#include "platform/ui/Messages.h"', True),         # nor the widget kit
    ("followup/data/A.cpp", "#include <QMessageBox>", True),                     # nor Qt's widgets
    ("followup/data/A.cpp", "#include <QtWidgets/QWidget>", True),
    ("followup/data/A.cpp", "#include <QStringList>", False),
    ("notify/data/A.cpp", '#include "notify/screens/U_Notify.h"', True),
    ("host/data/A.cpp", '#include "host/session/EntryPoints.h"', True),
    ("host/session/A.cpp", '#include "host/data/OrderAccess.h"', False),
    ("purchase/A.cpp", '#include "erpdb/Schema.h"', True),                      # the module reaches erpdb by SQL only
    ("framework/A.cpp", '#include "followup/screens/U_Follow_Up.h"', True),
]


def refused(path, line):
    with tempfile.TemporaryDirectory() as root:
        file = pathlib.Path(root) / path
        file.parent.mkdir(parents=True)
        file.write_text(line + "\n")
        return subprocess.run([CHECK, root], capture_output=True).returncode != 0


failures = [f"{path}: {line}: expected {'refused' if want else 'accepted'}"
            for path, line, want in CASES if refused(path, line) != want]
print("\n".join(failures) or "every case as expected")
sys.exit(1 if failures else 0)
