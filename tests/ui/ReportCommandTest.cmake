# Runs `kestrava-cli report` on the default site in a fresh folder and checks the PDF's text (as
# pdftotext reads it, apart from Qt): a chart squeezed into a corner elides its titles ("Mass d..."),
# so whole titles mean the figures were laid out at their size.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/site.kestrava.json" "{\"format\": \"kestrava-project\", \"version\": 2}\n")
execute_process(COMMAND "${CLI}" report --project "${WORK}/site.kestrava.json" --out "${WORK}/site.pdf"
                        --workdir "${WORK}/folder"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kestrava-cli report failed (${status}):\n${out}\n${err}")
endif()
find_program(PDFTOTEXT pdftotext REQUIRED)
execute_process(COMMAND "${PDFTOTEXT}" "${WORK}/site.pdf" - OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pdftotext failed on ${WORK}/site.pdf")
endif()
string(REGEX REPLACE "[ \n]+" " " text "${text}")
foreach(expected
    "Distance from the source along the centerline (ft)"
    "COC Concentration Along the Centerline of the Plume"
    "Plume over time"
    "Verdict: STABLE. Rule: stable: the plume length changed by 0 ft"
    "Largest extent: 697 ft"
    "Mass discharge across the receptor's plane at 100 ft:"
    "Plume length and area against time"
    "Mass discharge at the receptor (100 ft)")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The report lacks \"${expected}\":\n${text}")
  endif()
endforeach()
