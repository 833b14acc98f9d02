#ifndef QV_SCRIPT_VAR_H
#define QV_SCRIPT_VAR_H

#include <cstdint>
#include <exception>
#include <string>

// A script variable. Values are doubles; a variable is undefined until something stores into it.
struct Var {
    enum Type : std::int32_t { Undefined = 0, Real = 1 };

    // A value error of the script. It carries no position; the run prints its message as is.
    class varException : public std::exception {
    public:
        explicit varException(std::string message) : message_(std::move(message)) {}
        const char* what() const noexcept override { return message_.c_str(); }

    private:
        std::string message_;
    };

    // Throws varException "variable is undefined" unless the variable holds a value.
    double GetReal() const;
    void Clear();
    void SetReal(double v) {
        type = Real;
        value = v;
    }

    std::int32_t type = Undefined;
    double value = 0;
};

#endif
