#pragma once

// The window's test classes in a few programs rather than one each (each program links all of
// Qt and the window, which costs more than it separates): a class registers itself by name, and
// its program runs the class named first on its command line, so that ctest still runs each
// class as a test of its own.

#include <QObject>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace trailscope::test {

using TTest_Factory = std::function<std::unique_ptr<QObject>()>;

inline std::map<std::string, TTest_Factory>& Test_Classes() {
    static std::map<std::string, TTest_Factory> classes;
    return classes;
}

struct TTest_Registration {
    TTest_Registration(const char* name, TTest_Factory make) { Test_Classes()[name] = std::move(make); }
};

// Runs the class named by argv[1] with the rest of the arguments, as QTest would alone.
inline int Run_Named_Test(int argc, char** argv) {
    if (argc < 2 || !Test_Classes().contains(argv[1])) {
        std::fprintf(stderr, "usage: %s TEST_CLASS [QTEST OPTIONS]; the classes:\n",
                     argc > 0 ? argv[0] : "test");
        for (const auto& [name, make] : Test_Classes())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 64;
    }
    const std::unique_ptr<QObject> test = Test_Classes().at(argv[1])();
    std::vector<char*> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    return QTest::qExec(test.get(), static_cast<int>(rest.size()), rest.data());
}

} // namespace trailscope::test

#define TRAILSCOPE_REGISTER_TEST(Test_Class)                                                                 \
    static const trailscope::test::TTest_Registration Test_Class##_Registration(                             \
        #Test_Class, [] { return std::unique_ptr<QObject>(new Test_Class); });
