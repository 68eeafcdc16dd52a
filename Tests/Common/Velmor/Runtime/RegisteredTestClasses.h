/*
 * Two small interfaces and one class that implements both, each with its identifier as a constant,
 * so that registration and lookup use the same text. The class counts its live objects, which lets
 * a test see creation and destruction.
 */
#pragma once

// Classes that the test binary registers from a static initialiser of its own.
namespace RuntimeTests
{

class ICounted
{
public:
    static constexpr const char* InterfaceId = "{0B9D3C2E-55A1-4F60-9C33-7E0D2B6A1F01}";
    static constexpr const char* InterfaceName = "RuntimeTests::ICounted";
    virtual ~ICounted() = default;
    virtual int GetValue() const = 0;
};

class IOther
{
public:
    static constexpr const char* InterfaceId = "{0B9D3C2E-55A1-4F60-9C33-7E0D2B6A1F02}";
    static constexpr const char* InterfaceName = "RuntimeTests::IOther";
    virtual ~IOther() = default;
};

class CCounted final : public ICounted, public IOther
{
public:
    static constexpr const char* ClassId = "{0B9D3C2E-55A1-4F60-9C33-7E0D2B6A1F03}";
    static inline int alive = 0;
    CCounted() { ++alive; }
    ~CCounted() override { --alive; }
    int GetValue() const override { return 42; }
};

} // namespace RuntimeTests
