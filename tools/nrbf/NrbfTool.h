#pragma once

#include <iosfwd>

// orvane-nrbf: decodes a binary object payload to JSON and encodes JSON to a payload.
//
//   orvane-nrbf decode --as CharactersToLoad FILE          JSON on standard output
//   orvane-nrbf encode --as PatientClinicalStates FILE.json payload on standard output
//   --library-name NAME   the record library's simple name (default "ScenarioRecords")
//
// Exit status 0 on success; on any failure 1 and one line "error: ..." on the error stream that
// says what is wrong and where (the byte offset in a payload, the field path in JSON).
namespace orvane {

class NrbfTool {
public:
    static int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
};

} // namespace orvane
