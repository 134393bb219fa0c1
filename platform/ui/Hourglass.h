#pragma once
// Shows the wait cursor for the lifetime of the object, also when a failure leaves the scope.
namespace ui {

class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace ui
