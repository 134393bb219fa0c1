#pragma once
// The session user's rights on records (insert, update, delete), read from the server by the record
// editors and the register screens each time they open.
struct TDireitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

TDireitos LeDireitos();
