#pragma once

#include "Velmor/AngelScriptEngine/CASEngine.h"
#include "Velmor/Core/IMessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::AngelScriptEngine::Testing
{
/** Keeps every message with its type. */
class CCollectingLog final : public Core::IMessageLog
{
public:
    struct SMessage
    {
        int type;
        std::string text;
    };
    void Log(int type, const char* text, unsigned) override { messages.push_back({type, text}); }
    std::string All() const
    {
        std::string all;
        for (const SMessage& message : messages)
            all += std::to_string(message.type) + " " + message.text + "\n";
        return all;
    }
    bool Has(const std::string& part) const { return All().find(part) != std::string::npos; }
    std::vector<SMessage> messages;
};

/** An initialized engine whose standing log collects. */
struct SEngine
{
    SEngine()
    {
        EXPECT_TRUE(engine.Initialize(nullptr));
        engine.SetMessageLog(&log);
    }
    CCollectingLog log;
    CASEngine engine;

    /** Runs code as a function body; true when it ran to its end. */
    bool Run(const std::string& code)
    {
        std::unique_ptr<CASEngine::CASScript> script(engine.CompileScript(code.c_str(), nullptr, nullptr, 0));
        return script != nullptr && script->Execute(nullptr);
    }
    /** The text a code returns through EvaluateString, or "<failed>". */
    std::string Text(const std::string& code)
    {
        char* output = nullptr;
        if (!engine.EvaluateString(code.c_str(), output, nullptr))
            return "<failed>";
        std::string text(output);
        delete[] output;
        return text;
    }
};
} // namespace Velmor::AngelScriptEngine::Testing
