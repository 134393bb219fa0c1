#include "framework/Rights.h"
#include "platform/db/Query.h"

TDireitos LeDireitos()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT NVL(orvik.pkg_orvik.get_NO_INSERT,0) NO_INSERT, "
                            "NVL(orvik.pkg_orvik.get_NO_UPDATE,0) NO_UPDATE, "
                            "NVL(orvik.pkg_orvik.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.open();
    TDireitos d;
    d.NO_Insert = q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    d.NO_Update = q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    d.NO_Delete = q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return d;
}
