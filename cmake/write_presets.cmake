# Writes CMakePresets.json whole, and the README's table of platforms between its two marker
# lines, from the table of platforms (cmake/processors.tsv). Both are committed; the test
# presets_from_table fails when they differ from what this writes. After a change to the table:
#   cmake -P cmake/write_presets.cmake [-DOUT_PRESETS=...] [-DOUT_README=...]
# (by default over the files of the source tree; the test writes them elsewhere and compares).
#
# The presets by role, combined with inherits; every build folder is build/<preset>, built by
# Ninja with as many jobs as the machine has (or CMAKE_BUILD_PARALLEL_LEVEL):
#   fixed      release, tests (this machine's, the first row's, with its suites tests, long and
#              installed), sanitize, fuzz, and the hidden bases;
#   each Linux row but the first: linux-<architecture>, a cross build with its suite (configure,
#              build, test, workflow);
#   each Linux row: package-<architecture>, its package alone (configure, build of the program
#              and the package's files, package, workflow);
#   each Windows row: a configure and build preset named as the row;
#   old names: linux-i686 and linux-aarch64, in the folders of linux-i386 and linux-arm64.
cmake_policy(VERSION 3.25)
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/processors.cmake)
if(NOT OUT_PRESETS)
  set(OUT_PRESETS ${source_dir}/CMakePresets.json)
endif()
if(NOT OUT_README)
  set(OUT_README ${source_dir}/README.md)
endif()
set(readme_begin "<!-- platforms: written by cmake/write_presets.cmake from cmake/processors.tsv -->")
set(readme_end "<!-- end of platforms -->")
# Old preset names and the row whose presets they stand for.
set(old_names "linux-i686|i386" "linux-aarch64|arm64")

# The package's version, as the package file names it: project()'s.
file(STRINGS ${source_dir}/CMakeLists.txt project REGEX "^project\\(" LIMIT_COUNT 1)
if(NOT project MATCHES " VERSION ([0-9.]+)")
  message(FATAL_ERROR "CMakeLists.txt: no VERSION in \"${project}\"")
endif()
set(version ${CMAKE_MATCH_1})

aleatab_processor_rows(linux_rows linux)
aleatab_processor_rows(windows_rows windows)
list(POP_FRONT linux_rows host)
set(cross_rows ${linux_rows})
list(PREPEND linux_rows ${host})

# A row's field as it is written in the table (a list's items joined by "," again).
function(field out architecture column)
  aleatab_processor_row(${architecture} row)
  list(JOIN row_${column} "," value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
# add(KIND TEMPLATE): appends to the presets of KIND (configure, build, test, package, workflow)
# one preset, TEMPLATE with the variables named in it as @name@ put in (${...} is the presets'
# own macros, left as it is).
function(add kind template)
  string(CONFIGURE "${template}" preset @ONLY)
  list(APPEND ${kind} "${preset}")
  set(${kind} "${${kind}}" PARENT_SCOPE)
endfunction()
# add_workflow(NAME CONFIGURE BUILD [KIND LAST]): a workflow that configures with CONFIGURE,
# builds with BUILD, then (where given) runs KIND (test or package) with LAST.
macro(add_workflow flow_name flow_configure flow_build)
  set(flow_name ${flow_name})
  set(flow_configure ${flow_configure})
  set(flow_build ${flow_build})
  if(${ARGC} GREATER 3)
    set(flow_kind ${ARGV3})
    set(flow_last ${ARGV4})
    add(workflow [=[{"name": "@flow_name@", "steps": [{"type": "configure", "name": "@flow_configure@"}, {"type": "build", "name": "@flow_build@"}, {"type": "@flow_kind@", "name": "@flow_last@"}]}]=])
  else()
    add(workflow [=[{"name": "@flow_name@", "steps": [{"type": "configure", "name": "@flow_configure@"}, {"type": "build", "name": "@flow_build@"}]}]=])
  endif()
endmacro()

field(host_title ${host} title)
set(configure)
set(build)
set(test)
set(package)
set(workflow)
add(configure [=[{"name": "base", "hidden": true, "description": "Every build: its folder build/<preset>, Release, built by Ninja with a job for each processor", "generator": "Ninja", "binaryDir": "${sourceDir}/build/${presetName}", "cacheVariables": {"CMAKE_BUILD_TYPE": "Release"}}]=])
add(configure [=[{"name": "release", "inherits": "base", "displayName": "The program alone, as released, for this machine: needs g++, Ninja and CMake"}]=])
add(configure [=[{"name": "with-tests", "hidden": true, "inherits": "base", "description": "A build with its test suite, and the benchmarks where they run", "cacheVariables": {"ALEATAB_TESTS": "ON"}}]=])
add(configure [=[{"name": "tests", "inherits": "with-tests", "displayName": "The program with every test and benchmark, for this machine (@host_title@)"}]=])
add(configure [=[{"name": "linux", "hidden": true, "inherits": "with-tests", "description": "A Linux row of cmake/processors.tsv, its Debian architecture ALEATAB_ARCHITECTURE, through cmake/linux.cmake: static, cross-built for another processor, its suite under its emulator", "toolchainFile": "${sourceDir}/cmake/linux.cmake"}]=])
add(build [=[{"name": "release", "configurePreset": "release"}]=])
add(build [=[{"name": "tests", "configurePreset": "tests"}]=])
add(test [=[{"name": "suite", "hidden": true, "description": "What every suite shares: its parallelism is CTEST_PARALLEL_LEVEL's", "output": {"outputOnFailure": true}}]=])
add(test [=[{"name": "tests", "inherits": "suite", "displayName": "The quick suite, the package's checks included", "configurePreset": "tests", "filter": {"exclude": {"label": "exhaustive|long|installed"}}}]=])
add(test [=[{"name": "long", "inherits": "suite", "displayName": "The exhaustive and long checks alone", "configurePreset": "tests", "filter": {"include": {"label": "exhaustive|long"}}}]=])
add(test [=[{"name": "installed", "inherits": "suite", "displayName": "The program that dpkg -i installed from build/tests's package", "configurePreset": "tests", "filter": {"include": {"label": "installed"}}}]=])
add(package [=[{"name": "deb", "hidden": true, "description": "The Debian package: CPack stages its tree, cmake/deb_package.cmake builds it", "generators": ["External"]}]=])
add(package [=[{"name": "release", "inherits": "deb", "configurePreset": "release"}]=])
add_workflow(release release release package release)
add_workflow(tests tests tests test tests)
add_workflow(long tests tests test long)
add_workflow(sanitize sanitize sanitize test sanitize)

# The cross builds with their suites.
foreach(architecture IN LISTS cross_rows)
  field(title ${architecture} title)
  aleatab_processor_row(${architecture} row)
  if(row_emulator)
    list(GET row_emulator 0 emulator)
    set(suite "its quick suite under ${emulator}")
  else()
    set(suite "its whole suite run here, without an emulator")
  endif()
  set(name linux-${architecture})
  add(configure [=[{"name": "@name@", "inherits": "linux", "displayName": "@title@, cross-built: @suite@", "cacheVariables": {"ALEATAB_ARCHITECTURE": "@architecture@"}}]=])
  add(build [=[{"name": "@name@", "configurePreset": "@name@"}]=])
  add(test [=[{"name": "@name@", "inherits": "suite", "configurePreset": "@name@"}]=])
  add_workflow(${name} ${name} ${name} test ${name})
endforeach()
foreach(old IN LISTS old_names)
  string(REPLACE "|" ";" old "${old}")
  list(GET old 1 architecture)
  if(architecture IN_LIST cross_rows)
    list(GET old 0 name)
    add(configure [=[{"name": "@name@", "inherits": "linux-@architecture@", "displayName": "The old name of linux-@architecture@", "binaryDir": "${sourceDir}/build/linux-@architecture@"}]=])
    add_workflow(${name} linux-${architecture} linux-${architecture} test linux-${architecture})
  endif()
endforeach()

# The packages, one per Linux row: this machine's through the same toolchain file as the others,
# so that every package is built the same way.
add(configure [=[{"name": "package", "hidden": true, "inherits": "base", "description": "A Debian package alone: the program without the tests, then cpack", "cacheVariables": {"ALEATAB_TESTS": "OFF", "ALEATAB_BENCH": "OFF"}}]=])
foreach(architecture IN LISTS linux_rows)
  set(name package-${architecture})
  if(architecture STREQUAL host)
    add(configure [=[{"name": "@name@", "inherits": ["package", "linux"], "displayName": "The @architecture@ package", "cacheVariables": {"ALEATAB_ARCHITECTURE": "@architecture@"}}]=])
  else()
    add(configure [=[{"name": "@name@", "inherits": ["package", "linux-@architecture@"], "displayName": "The @architecture@ package"}]=])
  endif()
  add(build [=[{"name": "@name@", "configurePreset": "@name@", "targets": ["aleatab_k09"]}]=])
  add(package [=[{"name": "@name@", "inherits": "deb", "configurePreset": "@name@"}]=])
  add_workflow(${name} ${name} ${name} package ${name})
endforeach()

# The Windows programs, a preset each, named as its row; their tests run in the tests build.
foreach(architecture IN LISTS windows_rows)
  field(title ${architecture} title)
  add(configure [=[{"name": "@architecture@", "inherits": "base", "displayName": "The @title@ program and its zip, cross-built with mingw-w64 (its tests: in the tests build)", "toolchainFile": "${sourceDir}/cmake/windows.cmake", "cacheVariables": {"ALEATAB_ARCHITECTURE": "@architecture@"}}]=])
  add(build [=[{"name": "@architecture@", "configurePreset": "@architecture@"}]=])
  add_workflow(${architecture} ${architecture} ${architecture})
endforeach()

add(configure [=[{"name": "sanitize", "inherits": "with-tests", "displayName": "Address and undefined-behaviour sanitizers, any finding fatal", "cacheVariables": {"CMAKE_BUILD_TYPE": "Debug", "ALEATAB_SANITIZE": "ON"}}]=])
add(configure [=[{"name": "fuzz", "inherits": "base", "displayName": "libFuzzer targets (clang++)", "cacheVariables": {"CMAKE_BUILD_TYPE": "RelWithDebInfo", "CMAKE_CXX_COMPILER": "clang++", "ALEATAB_SANITIZE": "ON", "ALEATAB_FUZZ": "ON"}}]=])
add(build [=[{"name": "sanitize", "configurePreset": "sanitize"}]=])
add(build [=[{"name": "fuzz", "configurePreset": "fuzz"}]=])
add(test [=[{"name": "sanitize", "inherits": "suite", "configurePreset": "sanitize", "filter": {"exclude": {"label": "exhaustive|long|installed"}}}]=])

set(json "{\n  \"version\": 6,\n")
foreach(kind configure build test package workflow)
  list(JOIN ${kind} ",\n    " presets)
  string(APPEND json "  \"${kind}Presets\": [\n    ${presets}\n  ]")
  if(NOT kind STREQUAL "workflow")
    string(APPEND json ",")
  endif()
  string(APPEND json "\n")
endforeach()
string(APPEND json "}\n")
# A preset file that CMake cannot read is not written.
string(JSON none ERROR_VARIABLE invalid LENGTH "${json}" configurePresets)
if(invalid)
  message(FATAL_ERROR "the presets written are no JSON: ${invalid}")
endif()
file(WRITE ${OUT_PRESETS} "${json}")

# The README's table of platforms: a line for each row, in the table's order.
set(lines
  "| platform | preset | compiler (Debian packages) | C library | tests | package |"
  "|---|---|---|---|---|---|")
foreach(architecture IN LISTS linux_rows windows_rows)
  aleatab_processor_row(${architecture} row)
  field(title ${architecture} title)
  list(JOIN row_compiler " " compiler)
  set(emulator "")
  if(row_emulator)
    list(GET row_emulator 0 emulator)
  endif()
  if(architecture STREQUAL host)
    set(presets "`release`, `tests`")
    set(tests "everything")
  elseif(row_system STREQUAL "windows")
    set(presets "`${architecture}`")
    set(tests "the Windows cases under `${emulator}`, from the `tests` build")
  elseif(emulator)
    set(presets "`linux-${architecture}`")
    set(tests "the quick suite under `${emulator}`")
  else()
    set(presets "`linux-${architecture}`")
    set(tests "its whole suite, run here")
  endif()
  if(row_libc STREQUAL "musl" AND architecture STREQUAL host)
    set(libc "musl (`musl-dev`)")
  elseif(row_libc STREQUAL "musl")
    set(libc "musl (`musl-dev:${architecture}`)")
  elseif(row_libc STREQUAL "glibc")
    set(libc "glibc (Debian 12 has no musl for it)")
  else()
    set(libc "the system's (${row_libc})")
  endif()
  if(row_system STREQUAL "windows")
    set(package_file "`aleatab_k09-${version}-windows-${row_processor}.zip`")
  else()
    set(package_file "`aleatab-k09_${version}_${architecture}.deb`")
  endif()
  list(APPEND lines
       "| ${title} (`${architecture}`) | ${presets} | `${compiler}` | ${libc} | ${tests} | ${package_file} |")
endforeach()
list(JOIN lines "\n" table)

file(READ ${source_dir}/README.md readme)
string(FIND "${readme}" "${readme_begin}\n" begin)
string(FIND "${readme}" "\n${readme_end}" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "README.md has no lines \"${readme_begin}\" and \"${readme_end}\" "
                      "around its table of platforms")
endif()
string(LENGTH "${readme_begin}\n" skip)
math(EXPR begin "${begin} + ${skip}")
string(SUBSTRING "${readme}" 0 ${begin} before)
string(SUBSTRING "${readme}" ${end} -1 after)
file(WRITE ${OUT_README} "${before}${table}${after}")
