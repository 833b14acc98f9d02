#ifndef QV_TESTS_SCRIPT_CASE_NAME_H
#define QV_TESTS_SCRIPT_CASE_NAME_H

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised suite after the `name` of its table row.
struct CaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

#endif
