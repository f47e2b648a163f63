# Links with LLVM's lld when it is installed (scripts/install-deps.sh installs it): it
# links a test program in about a quarter of the time GNU ld takes, and there are some
# fifty of them in each build. TIRRA_FAST_LINK=OFF keeps the system's linker.
option(TIRRA_FAST_LINK "Link with lld when it is installed" ON)
if(TIRRA_FAST_LINK AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(TIRRA_LLD ld.lld)
  if(TIRRA_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
