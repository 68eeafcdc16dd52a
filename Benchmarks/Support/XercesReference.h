#pragma once

#include <benchmark/benchmark.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <string>

namespace VelmorBench
{

/** The reference of the markup benchmarks: the XML library's SAX2 reader over the same bytes, with
    handlers that do nothing, once per iteration. */
inline void RunXercesSAX2(benchmark::State& state, const std::string& xml)
{
    xercesc::XMLPlatformUtils::Initialize();
    xercesc::DefaultHandler handler;
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    for (auto _ : state)
    {
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "", false);
        reader->parse(source);
    }
}

} // namespace VelmorBench
