# The string table, resources/strings.tsv (id, name, English, Simplified Chinese), compiled into a library:
#   - StringTableData.cpp holds the whole file as a raw string literal, parsed once at first use;
#   - platform/StringIds.h defines `enum class StringId` with one enumerator per row (its name, its id), so
#     code names every text (StringId::ExportFileOk) and a text missing from the table does not compile.
# Both are written at configure time, and only when their contents change: the table is a configure
# dependency, so editing it re-runs this step, and only a change of ids or names rebuilds the code that
# uses them. Configuring also checks the table: four columns per row, ids ascending, names PascalCase and
# unique, both texts present.
#
#   scopeline_add_string_table(<target>)
# adds the generated sources to <target> and their folder to its public include path.

set(SCOPELINE_STRINGS_TSV ${PROJECT_SOURCE_DIR}/resources/strings.tsv)
set(SCOPELINE_STRINGS_DATA_TEMPLATE ${PROJECT_SOURCE_DIR}/src/platform/StringTableData.cpp.in)

# The body of the StringId enumeration from the table's text; stops the configuration on a malformed row.
function(scopeline_string_id_enumerators tsv_text out_var)
    # Only the id and name columns are read here. Characters that CMake lists treat specially are masked
    # first so that no text can merge or split lines.
    string(REPLACE "\\" "/" masked "${tsv_text}")
    string(REPLACE ";" "," masked "${masked}")
    string(REPLACE "[" "(" masked "${masked}")
    string(REPLACE "]" ")" masked "${masked}")
    string(REPLACE "\r" "" masked "${masked}")
    string(REPLACE "\n" ";" lines "${masked}")

    set(body "")
    set(names "")
    set(previous_id -1)
    set(line_number 0)
    set(pending_comments "")
    set(tab "\t")
    foreach(line IN LISTS lines)
        math(EXPR line_number "${line_number} + 1")
        set(where "resources/strings.tsv:${line_number}")
        if(line STREQUAL "")
            set(pending_comments "") # a comment block that does not lead into rows (the file's header)
            continue()
        endif()
        if(line MATCHES "^#")
            # Section headings travel into the enumeration above their rows.
            string(REGEX REPLACE "^# ?" "" comment "${line}")
            string(APPEND pending_comments "    // ${comment}\n")
            continue()
        endif()
        if(NOT line MATCHES "^([^${tab}]*)${tab}([^${tab}]*)${tab}([^${tab}]*)${tab}([^${tab}]*)$")
            message(FATAL_ERROR "${where}: a row is id<TAB>name<TAB>English<TAB>Simplified Chinese: ${line}")
        endif()
        set(id "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        if("${CMAKE_MATCH_3}" STREQUAL "" OR "${CMAKE_MATCH_4}" STREQUAL "")
            message(FATAL_ERROR "${where}: every row needs both texts: ${line}")
        endif()
        string(LENGTH "${id}" digits)
        if(NOT id MATCHES "^(0|[1-9][0-9]*)$" OR digits GREATER 9)
            message(FATAL_ERROR "${where}: the id '${id}' is not a decimal number below 10^9")
        endif()
        if(NOT id GREATER previous_id)
            message(FATAL_ERROR "${where}: id ${id} is not above the previous row's ${previous_id}")
        endif()
        if(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$")
            message(FATAL_ERROR "${where}: the name '${name}' of id ${id} is not PascalCase")
        endif()
        if(name IN_LIST names)
            message(FATAL_ERROR "${where}: the name '${name}' of id ${id} is already taken by another row")
        endif()
        list(APPEND names "${name}")
        set(previous_id "${id}")
        if(NOT pending_comments STREQUAL "" AND NOT body STREQUAL "")
            string(APPEND body "\n")
        endif()
        string(APPEND body "${pending_comments}    ${name} = ${id},\n")
        set(pending_comments "")
    endforeach()
    set(${out_var} "${body}" PARENT_SCOPE)
endfunction()

function(scopeline_add_string_table target)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SCOPELINE_STRINGS_TSV})
    file(READ ${SCOPELINE_STRINGS_TSV} SCOPELINE_STRINGS_TEXT)

    scopeline_string_id_enumerators("${SCOPELINE_STRINGS_TEXT}" enumerators)
    set(header "// Generated from resources/strings.tsv by cmake/StringTable.cmake; do not edit.
#pragma once

#include <cstdint>

// The id of every text in the string table, named after the text or its role. LoadString takes these, so a
// text is always named where it is used and every id the code uses is in the table.
enum class StringId : uint32_t {
${enumerators}};
")
    # Written through a copy that only replaces the file when it changed, so a configure run that changes
    # no id or name rebuilds nothing.
    file(WRITE ${out}/StringIds.h.new "${header}")
    configure_file(${out}/StringIds.h.new ${out}/platform/StringIds.h COPYONLY)
    configure_file(${SCOPELINE_STRINGS_DATA_TEMPLATE} ${out}/StringTableData.cpp @ONLY)

    target_sources(${target} PRIVATE ${out}/StringTableData.cpp ${out}/platform/StringIds.h)
    target_include_directories(${target} PUBLIC ${out})
endfunction()
