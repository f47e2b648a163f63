# Every target of the station compiles with -Wall -Wextra, and the tree builds without a
# warning. Warnings stay warnings by default: a lab's newer compiler may find new ones, and
# that must not stop it building the station. TIRRA_WERROR=ON turns them into errors, for
# the test build, so that a new warning cannot slip in.
option(TIRRA_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra)
if(TIRRA_WERROR)
  add_compile_options(-Werror)
endif()
