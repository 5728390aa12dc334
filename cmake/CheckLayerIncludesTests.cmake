# cmake -DCHECK=<CheckLayerIncludes.cmake> -DWORK=<scratch folder> -P CheckLayerIncludesTests.cmake
cmake_minimum_required(VERSION 3.25)
# The layer check on small trees: one that keeps every rule passes, and each of the others breaks
# one rule (or keeps it in a way the check must not mistake for breaking it) and is reported for it
# alone, naming the include that breaks it.

# A tree: each entry "path=line" writes one file holding that line (";" cannot appear in one).
function(make_tree name)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/app/Sources ${root}/core/Sources ${root}/platform)
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} path)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${entry}" ${from} -1 line)
    file(WRITE ${root}/${path} "#pragma once\n${line}\n")
  endforeach()
endfunction()

set(failures "")
# Runs the check on the tree; `expected` empty: it must pass; else it must fail and say this.
function(expect name expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/${name} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: should pass, failed with: ${text}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: should fail (${expected}), passed")
  else()
    string(FIND "${text}" "${expected}" found)
    if(found EQUAL -1)
      list(APPEND failures "${name}: should report \"${expected}\", reported: ${text}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Every rule kept: a feature includes the shared folders, the design system the store, core the
# platform; a view (not a feature's reducer) and the platform may use Qt.
set(clean
  "app/Sources/Today/TodayFeature.hpp=#include \"app/Sources/Data/Models/TaskKeys.hpp\""
  "app/Sources/Today/TodayView.cpp=#include <QWidget>"
  "app/Sources/Today/TodayView.hpp=#include \"app/Sources/Planner/PlannerView.hpp\""
  "app/Sources/Planner/PlannerView.hpp=#include \"app/Sources/DayTasks/DayTasksFeature.hpp\""
  "app/Sources/DayTasks/DayTasksFeature.hpp=#include \"core/Sources/Models/TaskDo.hpp\""
  "app/Sources/DesignSystem/DesignKeys.hpp=#include \"app/Sources/Data/Models/TaskKeys.hpp\""
  "app/Sources/Data/Models/TaskKeys.hpp=#include \"core/Sources/Models/TaskDo.hpp\""
  "core/Sources/Models/TaskDo.hpp=#include \"platform/Base/Date.hpp\""
  "platform/Base/Date.hpp=#include <QDateTime>")
make_tree(clean ${clean})
expect(clean "")

make_tree(shared-includes-feature ${clean}
  "app/Sources/Data/Models/Undo.cpp=#include \"app/Sources/Today/TodayFeature.hpp\"")
expect(shared-includes-feature
  "app/Sources/Data/Models/Undo.cpp includes app/Sources/Today/TodayFeature.hpp (a shared folder includes a feature)")

make_tree(two-folder-cycle ${clean}
  "app/Sources/Planner/PlannerFeature.hpp=#include \"app/Sources/Today/TodayFeature.hpp\"")
expect(two-folder-cycle
  "app/Sources/Planner/PlannerFeature.hpp includes app/Sources/Today/TodayFeature.hpp (a cycle: Today reaches Planner again)")

# Through a third folder, and between two shared folders (which may include each other one way).
make_tree(three-folder-cycle ${clean}
  "app/Sources/DayTasks/DayTasksRows.cpp=#include \"app/Sources/Today/TodayView.hpp\"")
expect(three-folder-cycle "(a cycle: Today reaches DayTasks again)")
make_tree(shared-folder-cycle ${clean}
  "app/Sources/Data/Models/Colors.cpp=#include \"app/Sources/DesignSystem/DesignKeys.hpp\"")
expect(shared-folder-cycle
  "app/Sources/Data/Models/Colors.cpp includes app/Sources/DesignSystem/DesignKeys.hpp (a cycle: DesignSystem reaches Data again)")

make_tree(platform-includes-core ${clean}
  "platform/Base/Calendar.hpp=#include \"core/Sources/Models/TaskDo.hpp\"")
expect(platform-includes-core
  "platform/Base/Calendar.hpp includes core/Sources/Models/TaskDo.hpp (platform includes core)")
make_tree(platform-includes-app ${clean}
  "platform/Base/Calendar.cpp=#include \"app/Sources/Data/Models/TaskKeys.hpp\"")
expect(platform-includes-app
  "platform/Base/Calendar.cpp includes app/Sources/Data/Models/TaskKeys.hpp (platform includes app)")
make_tree(core-includes-app ${clean}
  "core/Sources/Models/Project.hpp=#include \"app/Sources/Data/Models/TaskKeys.hpp\"")
expect(core-includes-app
  "core/Sources/Models/Project.hpp includes app/Sources/Data/Models/TaskKeys.hpp (core includes app)")

make_tree(qt-in-core ${clean} "core/Sources/Models/Area.hpp=#include <QString>")
expect(qt-in-core "core/Sources/Models/Area.hpp: #include <QString> (Qt in core or in a feature)")
make_tree(qt-in-feature ${clean} "app/Sources/Today/TodayFeature.cpp=#include <QTimer>")
expect(qt-in-feature "app/Sources/Today/TodayFeature.cpp: #include <QTimer> (Qt in core or in a feature)")
make_tree(qt-in-feature-part ${clean} "app/Sources/Today/TodayFeature+Reducer.cpp=  #  include <QObject>")
expect(qt-in-feature-part
  "app/Sources/Today/TodayFeature+Reducer.cpp: # include <QObject> (Qt in core or in a feature)")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layer check misjudged:\n  ${text}")
endif()
message(STATUS "The layer check passes its clean tree and reports each broken rule")
