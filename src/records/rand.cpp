// rand
