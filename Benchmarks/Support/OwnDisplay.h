#pragma once

// A virtual X server of the program's own when it runs without a display, started and stopped
// with the display tests' script (the program defines VELMOR_XVFB_SCRIPT), its screen large enough
// for the product's editor at zoom 2.
#include <cstdlib>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace VelmorBench
{

class COwnDisplay
{
public:
    /** Points DISPLAY at a server of our own unless one is set; Failed() tells whether that failed. */
    COwnDisplay()
    {
        if (std::getenv("DISPLAY") != nullptr)
            return;
        char folder[] = "/tmp/velmor-bench-xvfb-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            mFailed = true;
            return;
        }
        mState = folder;
        // Room for the product's editor at zoom 2 (2398 x 1312): a smaller screen would shrink it.
        setenv("VELMOR_XVFB_SCREEN", "2560x1600x24", 0);
        if (std::system(("sh '" VELMOR_XVFB_SCRIPT "' start '" + mState + "' >/dev/null").c_str()) != 0)
        {
            mFailed = true;
            return;
        }
        std::ifstream file(mState + "/display");
        std::string display;
        file >> display;
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~COwnDisplay()
    {
        if (!mState.empty())
            (void)std::system(("sh '" VELMOR_XVFB_SCRIPT "' stop '" + mState + "'; rm -rf '" + mState + "'").c_str());
    }
    COwnDisplay(const COwnDisplay&) = delete;
    COwnDisplay& operator=(const COwnDisplay&) = delete;

    bool Failed() const { return mFailed; }
    /** The process id of the server of our own; 0 when $DISPLAY named another one. */
    int ServerPid() const
    {
        int pid = 0;
        if (!mState.empty())
            std::ifstream(mState + "/pid") >> pid;
        return pid;
    }

private:
    std::string mState;
    bool mFailed = false;
};

} // namespace VelmorBench
