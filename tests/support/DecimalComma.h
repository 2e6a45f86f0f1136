#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

// While alive, the process speaks German as a host that takes its locale from the environment does
// (Qt and GTK programs call setlocale): the C library and C++ streams then write and read "55,5".
class DecimalComma
{
public:
    DecimalComma() : savedC (std::setlocale (LC_ALL, nullptr)), savedCpp (std::locale())
    {
        try
        {
            std::locale::global (std::locale ("de_DE.UTF-8"));
            active = true;
        }
        catch (const std::runtime_error&)
        {
            ADD_FAILURE() << "no de_DE.UTF-8 locale here: scripts/setup.sh generates it";
        }
        std::setlocale (LC_ALL, "de_DE.UTF-8");
    }

    ~DecimalComma()
    {
        std::locale::global (savedCpp);
        std::setlocale (LC_ALL, savedC.c_str());
    }

    bool active = false;

private:
    std::string savedC;
    std::locale savedCpp;
};
