/*
 * Reading a value checks that the variable is defined, and clearing undefines it again.
 */
#include "script/var.h"

double Var::GetReal() const {
    if (type != Real)
        throw varException("variable is undefined");
    return value;
}

void Var::Clear() {
    type = Undefined;
    value = 0;
}
